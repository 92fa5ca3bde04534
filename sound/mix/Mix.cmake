# The decoded samples and the mixer that plays them.
target_sources(orvesta_sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Sample.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mixer.cpp
)

orvesta_add_test(NAME mix_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/SampleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MixerTest.cpp
  LIBRARIES orvesta_sound)
