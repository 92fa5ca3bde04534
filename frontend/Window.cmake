# The renderer, the embedded VGA fonts, PNG snapshots and the SDL2 window front end.

# The distribution's VGA console fonts (package console-setup-linux), unpacked and compiled in.
set(ORVESTA_CONSOLE_FONTS_DIR "/usr/share/consolefonts" CACHE PATH
    "Folder holding console-setup's Uni2-VGA* and FullGreek-VGA* fonts")
find_program(ORVESTA_GZIP gzip REQUIRED)

set(orvesta_font_sources "")
foreach(font IN ITEMS "Uni2-VGA16:kVga16Psf" "Uni2-VGA8:kVga8Psf"
                      "FullGreek-VGA16:kGreekVga16Psf" "FullGreek-VGA8:kGreekVga8Psf")
  string(REPLACE ":" ";" font "${font}")
  list(GET font 0 fontName)
  list(GET font 1 fontSymbol)
  set(fontInput "${ORVESTA_CONSOLE_FONTS_DIR}/${fontName}.psf.gz")
  if(NOT EXISTS "${fontInput}")
    message(FATAL_ERROR "${fontInput} not found: install console-setup-linux "
                        "or set ORVESTA_CONSOLE_FONTS_DIR")
  endif()
  set(fontOutput "${CMAKE_CURRENT_BINARY_DIR}/FontData_${fontName}.cpp")
  add_custom_command(
    OUTPUT "${fontOutput}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${fontInput} -DOUTPUT=${fontOutput}
            -DSYMBOL=${fontSymbol} -DGZIP=${ORVESTA_GZIP}
            -P "${CMAKE_CURRENT_LIST_DIR}/FontEmbed.cmake"
    DEPENDS "${fontInput}" "${CMAKE_CURRENT_LIST_DIR}/FontEmbed.cmake"
    COMMENT "Embedding console font ${fontName}"
    VERBATIM)
  list(APPEND orvesta_font_sources "${fontOutput}")
endforeach()

target_sources(orvesta_frontend PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontGlyphs.cpp
  ${orvesta_font_sources}
)

target_sources(orvesta_frontend PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Renderer.cpp)
# The page draws the rendered frames itself: SDL and libpng stay out of the web build.
if(ORVESTA_WEB)
  return()
endif()

target_sources(orvesta_frontend PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SharpScaler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowFrontEnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SignalWatch.cpp
)
target_link_libraries(orvesta_frontend PUBLIC PkgConfig::SDL2 PNG::PNG)

orvesta_add_test(NAME frontend_renderer_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/RendererFontTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RendererTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SharpScalerTest.cpp
  LIBRARIES orvesta_frontend)

orvesta_add_test(NAME frontend_window_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WindowTest.cpp
  LIBRARIES orvesta_frontend
  OPENS_WINDOWS)
