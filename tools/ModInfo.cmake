# orvesta-modinfo: the facts our S3M reader finds in module files, as JSON lines.
add_library(orvesta_modinfo
  ${CMAKE_CURRENT_LIST_DIR}/modinfo/JsonLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modinfo/ModInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modinfo/StatusDump.cpp
)
target_include_directories(orvesta_modinfo PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orvesta_modinfo PUBLIC orvesta_sound orvesta_codepage)
target_compile_definitions(orvesta_modinfo PUBLIC ORVESTA_VERSION="${PROJECT_VERSION}")

add_executable(orvesta-modinfo ${CMAKE_CURRENT_LIST_DIR}/modinfo/Main.cpp)
target_link_libraries(orvesta-modinfo PRIVATE orvesta_modinfo)

orvesta_add_test(NAME modinfo_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modinfo/ModInfoTest.cpp
  LIBRARIES orvesta_modinfo)
orvesta_add_test(NAME modinfo_status_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modinfo/StatusDumpTest.cpp
  LIBRARIES orvesta_modinfo)
