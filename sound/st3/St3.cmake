# The Scream Tracker 3 rules: the song's settings from its header, pitch arithmetic, waveforms,
# song flow, channels, the song.
target_sources(orvesta_sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Pitch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Waveforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SongFlow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SongSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Song.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Writer.cpp
)

orvesta_add_test(NAME st3_rules_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/SongSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PitchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SongFlowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ChannelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/HeardRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FmChannelTest.cpp
  LIBRARIES orvesta_sound)
