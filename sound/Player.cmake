# The Scream Tracker 3 rules, the tick renderer over them and the mixer, the player on the
# audio thread, and the audio devices.
target_sources(orvesta_sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlayerStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TickStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TickRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SongLength.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeardClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManualAudioDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundSystem.cpp
)
# The machine's devices: SDL audio and a silent one on a thread of its own.
if(NOT ORVESTA_WEB)
  target_sources(orvesta_sound PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SilentAudioDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlAudioDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultAudioDevice.cpp
  )
endif()

orvesta_add_test(NAME player_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/PlayerStatusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PlayerAudioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/HeardClockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/St3TestCasesTest.cpp
  LIBRARIES orvesta_sound
  LABELS audio-thread)

orvesta_add_test(NAME player_thread_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PlayerThreadTest.cpp
  LIBRARIES orvesta_sound
  LABELS audio-thread)
