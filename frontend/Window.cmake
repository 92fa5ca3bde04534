# The renderer, the embedded VGA fonts, PNG snapshots and the SDL2 window front end.
target_sources(orvesta_frontend PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Cp437.cpp
)
