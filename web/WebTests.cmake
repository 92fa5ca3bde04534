# The page in a real browser: Debian's chromium, headless, driven by web/tests/page_tests.py.
# A setup test builds the web preset into build-web/ first; without emscripten or chromium the
# tests skip and say why.
if(NOT ORVESTA_BUILD_TESTS)
  return()
endif()

# What the native program shows, for the tests to compare the canvas with.
add_executable(orvesta-web-page-reference ${CMAKE_CURRENT_LIST_DIR}/tests/PageReference.cpp)
set_target_properties(orvesta-web-page-reference PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(orvesta-web-page-reference PRIVATE orvesta_driver orvesta_frontend)

# The distribution's Python first: the tests need nothing beyond its standard library.
find_program(ORVESTA_PYTHON3 python3 HINTS /usr/bin)
set(orvesta_web_folder "${CMAKE_SOURCE_DIR}/build-web")

add_test(NAME web_build
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/build-web.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(web_build PROPERTIES
  LABELS web FIXTURES_SETUP web_page SKIP_RETURN_CODE 77 TIMEOUT 900)

foreach(case IN ITEMS menu keys sound damaged_file no_sound touch rotation full_screen storage)
  add_test(NAME web_page_${case}
    COMMAND ${ORVESTA_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/tests/page_tests.py ${case}
            --page ${orvesta_web_folder}
            --reference $<TARGET_FILE:orvesta-web-page-reference>
            --orvesta $<TARGET_FILE:orvesta> --demo-songs $<TARGET_FILE:orvesta-demo-songs>
            --scratch ${CMAKE_BINARY_DIR}/tests)
  # One browser at a time: the sound is measured in real time, and page loads are timed.
  set_tests_properties(web_page_${case} PROPERTIES
    LABELS web FIXTURES_REQUIRED web_page SKIP_RETURN_CODE 77 TIMEOUT 180 RESOURCE_LOCK chromium)
endforeach()
