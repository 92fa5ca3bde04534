# The player's cost beside bare libxmp (a peer, linked here only): the same song both ways.
add_executable(sound_bench ${CMAKE_CURRENT_LIST_DIR}/SoundBench.cpp)
target_link_libraries(sound_bench PRIVATE orvesta_sound PkgConfig::XMP benchmark::benchmark
                                          benchmark::benchmark_main)
target_compile_definitions(sound_bench PRIVATE ORVESTA_SHARED_MODULES="${ORVESTA_SHARED_MODULES}")

# The audio callback's worst time while the status is read without pause.
add_executable(callback_bench ${CMAKE_CURRENT_LIST_DIR}/CallbackBench.cpp)
target_link_libraries(callback_bench PRIVATE orvesta_sound)
target_compile_definitions(callback_bench PRIVATE ORVESTA_SHARED_MODULES="${ORVESTA_SHARED_MODULES}")

# The FM chip's cost per emulator and per FM channel.
if(ORVESTA_OPL)
  add_executable(opl_bench ${CMAKE_CURRENT_LIST_DIR}/OplBench.cpp)
  target_link_libraries(opl_bench PRIVATE orvesta_sound benchmark::benchmark
                                          benchmark::benchmark_main)
endif()
