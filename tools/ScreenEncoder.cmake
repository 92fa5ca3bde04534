# The screen-image encoder: a host tool the build runs to turn the readable image sources of
# screen/images/ into the constant images of the program.
add_library(orvesta_screen_encoder STATIC
  ${CMAKE_CURRENT_LIST_DIR}/screen_encoder/ScreenSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_encoder/Encoder.cpp
)
target_include_directories(orvesta_screen_encoder PUBLIC ${CMAKE_SOURCE_DIR})
# The code-page library only, so the tool does not depend on the screen it helps to build.
target_link_libraries(orvesta_screen_encoder PUBLIC orvesta_codepage)

add_executable(orvesta-screen-encoder ${CMAKE_CURRENT_LIST_DIR}/screen_encoder/main.cpp)
target_link_libraries(orvesta-screen-encoder PRIVATE orvesta_screen_encoder)
if(ORVESTA_WEB)
  # Built for the web like everything else, the build runs it under node, on the real files.
  # Compiled at once on loading: node's fetch cannot read the WebAssembly beside the script.
  target_link_options(orvesta-screen-encoder PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node
                      -sWASM_ASYNC_COMPILATION=0)
endif()

orvesta_add_test(NAME screen_encoder_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_encoder/tests/ScreenEncoderTest.cpp
  LIBRARIES orvesta_screen_encoder orvesta_screen)
