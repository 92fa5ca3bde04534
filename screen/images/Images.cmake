# Placeholder until the encoder lands: empty images.
add_library(orvesta_screen_images ${CMAKE_CURRENT_LIST_DIR}/Placeholder.cpp)
target_link_libraries(orvesta_screen_images PUBLIC orvesta_screen)
