# orvesta-refcheck: each module rendered by our player and by libopenmpt, and how far the two
# agree. Not installed: cmake/Install.cmake names the programs it installs.
add_executable(orvesta-refcheck
  ${CMAKE_CURRENT_LIST_DIR}/refcheck/Main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refcheck/Level.cpp
)
target_include_directories(orvesta-refcheck PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(orvesta-refcheck PRIVATE orvesta_reference_check orvesta_demo_songs)
