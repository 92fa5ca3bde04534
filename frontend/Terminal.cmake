# The terminal front end: the painter, the key decoder, the terminal guard.
target_sources(orvesta_frontend PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalPainter.cpp
)
# openpty() for the tests that run the front end on a pseudo-terminal.
find_library(ORVESTA_UTIL_LIBRARY util)

orvesta_add_test(NAME terminal_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/TerminalInputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TerminalTest.cpp
  LIBRARIES orvesta_frontend ${ORVESTA_UTIL_LIBRARY})
