# Sources of labels/, relative to src/.
list(APPEND SOURCES
  labels/design_screen.cpp
  labels/label_lines.cpp
  labels/label_row.cpp
  labels/print_jobs.cpp
  labels/print_menu.cpp
  labels/sheet_labels.cpp
  labels/test_label.cpp
)
