# orvesta_add_test(NAME name SOURCES a.cpp ... LIBRARIES lib ... [OPENS_WINDOWS]
#                  [LABELS label ...] [TIMEOUT seconds])
# One GoogleTest executable per unit; the cases are registered with CTest one by one.
# LABELS: CTest labels of every case, so a preset can pick a kind of test (the thread
# sanitizer runs the "audio-thread" ones). TIMEOUT: seconds each case may take (120 unless
# given).
# OPENS_WINDOWS: SDL's video back ends load system libraries (X11, EGL, Mesa) and unload them
# again when video stops; the leak checker of a sanitizer build then reports their one-time
# allocations with no module left to suppress them by, so such tests run without it.
function(orvesta_add_test)
  if(NOT ORVESTA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OPENS_WINDOWS" "NAME;TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} orvesta_test_support GTest::gtest
                                               GTest::gtest_main GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE
    ORVESTA_SHARED_MODULES_BUILT_IN="${ORVESTA_SHARED_MODULES}"
    ORVESTA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(environment "")
  if(ARG_OPENS_WINDOWS)
    set(environment ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  set(labels "")
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  # Every parameterised case has a name of its own; the printed parameter (raw bytes of a struct,
  # heap addresses among them) would only make the names long and different on every build.
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${environment} ${labels})
endfunction()
