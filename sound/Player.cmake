# The tick renderer over the Scream Tracker 3 rules and the mixer, the player on the audio
# thread, and the sound-system error texts.
target_sources(orvesta_sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SoundError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TickStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TickRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SongLength.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeardClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundSystem.cpp
)

orvesta_add_test(NAME player_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/PlayerStatusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PlayerAudioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/HeardClockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/St3TestCasesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SongLengthTest.cpp
  LIBRARIES orvesta_sound
  LABELS audio-thread)

orvesta_add_test(NAME player_thread_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PlayerThreadTest.cpp
  LIBRARIES orvesta_sound
  LABELS audio-thread)
