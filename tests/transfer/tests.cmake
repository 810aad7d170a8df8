# Tests of transfer/, relative to tests/.
list(APPEND TESTS_transfer
  transfer/contact_reader_test.cpp
  transfer/export_test.cpp
  transfer/import_test.cpp
  transfer/import_server_test.cpp
  transfer/sqlite3_csv_test.cpp
  transfer/transfer_formats_test.cpp
  transfer/transfer_signal_test.cpp
  transfer/utf8_text_test.cpp
)
# The import tests read the files other programs write from fixtures/.
set_property(SOURCE transfer/contact_reader_test.cpp APPEND
             PROPERTY COMPILE_DEFINITIONS PENROSTER_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/transfer/fixtures")
