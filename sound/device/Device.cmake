# The audio devices: the one driven by hand (tests, the page), and on the machine SDL audio, a
# silent one on a thread of its own, the file writer for --render, and the calls into the sound
# server with a bound and ALSA's messages kept off the terminal (the page writes no files and
# plays through its own device).
target_sources(orvesta_sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ManualAudioDevice.cpp
)
if(NOT ORVESTA_WEB)
  target_sources(orvesta_sound PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SilentAudioDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlAudioDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultAudioDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoundFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoundedCall.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AlsaMessages.cpp
  )
  target_link_libraries(orvesta_sound PRIVATE PkgConfig::SNDFILE)
  target_link_libraries(orvesta_sound PUBLIC ${CMAKE_DL_LIBS})
endif()

orvesta_add_test(NAME bounded_call_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/BoundedCallTest.cpp
  LIBRARIES orvesta_sound
  LABELS audio-thread)

if(NOT ORVESTA_WEB)
  orvesta_add_test(NAME stuck_source_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/StuckSourceTest.cpp
    LIBRARIES orvesta_sound
    LABELS audio-thread)
endif()
