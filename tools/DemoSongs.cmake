# The demo-song generator: composes the disk's six songs and writes them as module files.
add_library(orvesta_demo_songs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/Dsp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/Percussion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/Tonal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/Composer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/SongFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/Songs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/songs/Birth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/songs/Ancient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/songs/DataPhobia.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/songs/NoGoodForever.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/songs/BrainWave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_songs/songs/AboveTheClouds.cpp
)
target_include_directories(orvesta_demo_songs PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orvesta_demo_songs PUBLIC orvesta_sound orvesta_catalogue)

add_executable(orvesta-demo-songs ${CMAKE_CURRENT_LIST_DIR}/demo_songs/Main.cpp)
target_link_libraries(orvesta-demo-songs PRIVATE orvesta_demo_songs orvesta_codepage)
target_compile_definitions(orvesta-demo-songs PRIVATE ORVESTA_VERSION="${PROJECT_VERSION}")

orvesta_add_test(NAME demo_songs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_songs/tests/DemoSongsTest.cpp
  LIBRARIES orvesta_demo_songs PkgConfig::XMP)  # libxmp as a peer to check against
if(TARGET demo_songs_tests)
  # The tests run the tool itself as well as the library.
  add_dependencies(demo_songs_tests orvesta-demo-songs)
  target_compile_definitions(demo_songs_tests PRIVATE ORVESTA_VERSION="${PROJECT_VERSION}")
endif()
