# The S3M file format: its numbers, the reader and the writer.
target_sources(orvesta_sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/S3mReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OtherFormats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/S3mWriter.cpp
)

orvesta_add_test(NAME s3m_writer_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/S3mWriterTest.cpp
  LIBRARIES orvesta_sound PkgConfig::XMP)  # libxmp as a second reader, in the tests only
orvesta_add_test(NAME s3m_reader_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/S3mReaderTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/OtherFormatsTest.cpp
  LIBRARIES orvesta_sound PkgConfig::XMP)
orvesta_add_test(NAME s3m_damage_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/S3mDamageTest.cpp
  LIBRARIES orvesta_sound)
