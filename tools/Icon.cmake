# orvesta-icon: draws the program's icon from its own player screen with the window's renderer.
# The build runs it to make the icon theme files that are installed.
add_library(orvesta_icon ${CMAKE_CURRENT_LIST_DIR}/icon/Icon.cpp)
target_include_directories(orvesta_icon PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orvesta_icon PUBLIC orvesta_frontend orvesta_screen_images)

add_executable(orvesta-icon ${CMAKE_CURRENT_LIST_DIR}/icon/Main.cpp)
target_link_libraries(orvesta-icon PRIVATE orvesta_icon)

set(ORVESTA_ICON_SIZES 16 24 32 48 64 128 256)
# A cache entry, so the install rules at the top level see the folder too.
set(ORVESTA_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor" CACHE INTERNAL "The drawn icon theme files")
set(orvesta_icon_files "")
foreach(size IN LISTS ORVESTA_ICON_SIZES)
  list(APPEND orvesta_icon_files "${ORVESTA_ICON_DIR}/${size}x${size}/apps/orvesta.png")
endforeach()
add_custom_command(
  OUTPUT ${orvesta_icon_files}
  COMMAND orvesta-icon "${ORVESTA_ICON_DIR}" ${ORVESTA_ICON_SIZES}
  DEPENDS orvesta-icon
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(orvesta_icons ALL DEPENDS ${orvesta_icon_files})

orvesta_add_test(NAME icon_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/icon/tests/IconTest.cpp
  LIBRARIES orvesta_icon)
