# Sources of transfer/, relative to src/.
list(APPEND SOURCES
  transfer/code_pages.cpp
  transfer/column_names.cpp
  transfer/contact_reader.cpp
  transfer/contact_values.cpp
  transfer/delimited_values.cpp
  transfer/export_file.cpp
  transfer/import_file.cpp
  transfer/import_lines.cpp
  transfer/list_export.cpp
  transfer/list_import.cpp
  transfer/transfer_files.cpp
  transfer/transfer_formats.cpp
  transfer/utf8_text.cpp
  transfer/vcard_read.cpp
  transfer/vcard_write.cpp
)
