# Tests of labels/, relative to tests/.
list(APPEND TESTS_labels
  labels/design_screen_test.cpp
  labels/label_lines_test.cpp
  labels/print_test.cpp
  labels/sheet_print_test.cpp
)
