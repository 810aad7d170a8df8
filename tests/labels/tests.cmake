# Tests of labels/, relative to tests/.
list(APPEND TESTS_labels
  labels/label_lines_test.cpp
)
