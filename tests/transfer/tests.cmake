# Tests of transfer/, relative to tests/.
list(APPEND TESTS_transfer
  transfer/export_test.cpp
  transfer/import_test.cpp
  transfer/import_server_test.cpp
  transfer/sqlite3_csv_test.cpp
  transfer/transfer_formats_test.cpp
  transfer/utf8_text_test.cpp
)
