# The disk's six demo songs, composed in memory: the program writes them on first use
# (--demo), the generator in tools/ writes them into a folder.
add_library(orvesta_demo_songs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Dsp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Percussion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Tonal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Composer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SongFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Songs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/songs/Birth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/songs/Ancient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/songs/DataPhobia.cpp
  ${CMAKE_CURRENT_LIST_DIR}/songs/NoGoodForever.cpp
  ${CMAKE_CURRENT_LIST_DIR}/songs/BrainWave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/songs/AboveTheClouds.cpp
)
target_include_directories(orvesta_demo_songs PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orvesta_demo_songs PUBLIC orvesta_sound orvesta_catalogue)

if(ORVESTA_WEB)
  return()
endif()
orvesta_add_test(NAME demo_songs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DemoSongsTest.cpp
  LIBRARIES orvesta_demo_songs PkgConfig::XMP)  # libxmp as a peer to check against
if(TARGET demo_songs_tests)
  # The tests run the generator as well as the library.
  add_dependencies(demo_songs_tests orvesta-demo-songs)
  target_compile_definitions(demo_songs_tests PRIVATE ORVESTA_VERSION="${PROJECT_VERSION}")
endif()
