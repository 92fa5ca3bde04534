# The two screen images. Their art is kept as text in this folder (a character layer and a
# colour layer per image); the encoder of tools/ turns each into a constant image at build
# time, so nobody ever edits the encoded bytes.
set(orvesta_image_dir "${CMAKE_CURRENT_LIST_DIR}")
set(orvesta_image_sources "")
foreach(image IN ITEMS "MenuScreen:25" "PlayerScreen:50")
  string(REPLACE ":" ";" image "${image}")
  list(GET image 0 imageName)
  list(GET image 1 imageRows)
  set(characters "${orvesta_image_dir}/${imageName}.txt")
  set(colours "${orvesta_image_dir}/${imageName}.colours")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/images/${imageName}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/images"
    COMMAND orvesta-screen-encoder ${imageName} ${imageRows} "${characters}" "${colours}"
            "${output}"
    DEPENDS orvesta-screen-encoder "${characters}" "${colours}"
    COMMENT "Encoding screen image ${imageName}"
    VERBATIM)
  list(APPEND orvesta_image_sources "${output}")
endforeach()

add_library(orvesta_screen_images ${orvesta_image_sources})
target_link_libraries(orvesta_screen_images PUBLIC orvesta_screen)

orvesta_add_test(NAME screen_images_tests
  SOURCES ${orvesta_image_dir}/tests/ScreenImagesTest.cpp
  LIBRARIES orvesta_screen_images orvesta_catalogue)
