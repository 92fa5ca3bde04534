# The S3M reader and writer.
target_sources(orvesta_sound PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SoundError.cpp)
