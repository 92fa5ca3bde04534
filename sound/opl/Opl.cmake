# AdLib instruments: the FM chip, emulated by the OPL library's emulators, and the register
# programming of its channels. Without the library (ORVESTA_OPL off) AdLib channels stay
# silent and the rest of the player is the same.
if(ORVESTA_OPL)
  target_sources(orvesta_sound PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Chip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NukedEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Synth.cpp
  )
  target_compile_definitions(orvesta_sound PUBLIC ORVESTA_OPL=1)
  if(ORVESTA_WEB)
    # The player's emulator alone, compiled from the source of Debian's package; its header
    # is put where the library's own would be.
    add_library(orvesta_nuked_opl STATIC ${ORVESTA_OPL_SOURCE_DIR}/src/nukedopl.c)
    set_target_properties(orvesta_nuked_opl PROPERTIES C_STANDARD 99)
    target_compile_options(orvesta_nuked_opl PRIVATE -w)  # not our code: its warnings are not ours
    file(COPY ${ORVESTA_OPL_SOURCE_DIR}/src/nukedopl.h
         DESTINATION ${CMAKE_BINARY_DIR}/opl-include/adplug)
    target_include_directories(orvesta_nuked_opl PUBLIC ${CMAKE_BINARY_DIR}/opl-include)
    target_link_libraries(orvesta_sound PUBLIC orvesta_nuked_opl)
    target_compile_definitions(orvesta_sound PUBLIC ORVESTA_OPL_ALL_EMULATORS=0)
  else()
    target_sources(orvesta_sound PRIVATE
      ${CMAKE_CURRENT_LIST_DIR}/DosBoxEngine.cpp
      ${CMAKE_CURRENT_LIST_DIR}/MameEngine.cpp
    )
    target_link_libraries(orvesta_sound PUBLIC PkgConfig::ADPLUG)
    target_compile_definitions(orvesta_sound PUBLIC ORVESTA_OPL_ALL_EMULATORS=1)
  endif()

  orvesta_add_test(NAME opl_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SynthTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/DrumsTest.cpp
    LIBRARIES orvesta_sound)
  # Its own binary: it replaces the global operator new to count allocations.
  orvesta_add_test(NAME fm_allocation_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RenderAllocationTest.cpp
    LIBRARIES orvesta_sound
    LABELS audio-thread)
  # GCC takes the replaced operator delete's free() for a mismatch with the operator new it
  # sees inline.
  if(TARGET fm_allocation_tests AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(fm_allocation_tests PRIVATE -Wno-mismatched-new-delete)
  endif()
else()
  target_compile_definitions(orvesta_sound PUBLIC ORVESTA_OPL=0)
endif()
