# Code page 437 and UTF-8: a small library of its own, so the screen-image encoder (which the
# build runs before the screen exists) and orvesta-modinfo use the tables without the front
# ends. Outside text made visible lives here too: every place that prints it links this.
add_library(orvesta_codepage STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VisibleText.cpp
)
target_include_directories(orvesta_codepage PUBLIC ${CMAKE_SOURCE_DIR})

orvesta_add_test(NAME visible_text_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/VisibleTextTest.cpp
  LIBRARIES orvesta_codepage)
