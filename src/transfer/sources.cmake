# Sources of transfer/, relative to src/.
list(APPEND SOURCES
  transfer/export_file.cpp
  transfer/import_file.cpp
  transfer/import_lines.cpp
  transfer/transfer_files.cpp
  transfer/transfer_formats.cpp
  transfer/utf8_text.cpp
)
