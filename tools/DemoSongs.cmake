# The demo-song generator: writes the disk's six songs (driver/demo_songs/) as module files.
if(ORVESTA_WEB)
  return()
endif()
add_executable(orvesta-demo-songs ${CMAKE_CURRENT_LIST_DIR}/demo_songs/Main.cpp)
target_link_libraries(orvesta-demo-songs PRIVATE orvesta_demo_songs orvesta_codepage)
target_compile_definitions(orvesta-demo-songs PRIVATE ORVESTA_VERSION="${PROJECT_VERSION}")
