# AdLib instruments: the FM chip, emulated by the OPL library's emulators, and the register
# programming of its channels. Without the library (ORVESTA_OPL off) AdLib channels stay
# silent and the rest of the player is the same.
if(ORVESTA_OPL)
  target_sources(orvesta_sound PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Chip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NukedEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DosBoxEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MameEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Synth.cpp
  )
  target_link_libraries(orvesta_sound PUBLIC PkgConfig::ADPLUG)
  target_compile_definitions(orvesta_sound PUBLIC ORVESTA_OPL=1)

  orvesta_add_test(NAME opl_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SynthTest.cpp
    LIBRARIES orvesta_sound)
else()
  target_compile_definitions(orvesta_sound PUBLIC ORVESTA_OPL=0)
endif()
