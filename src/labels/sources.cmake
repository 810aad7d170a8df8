# Sources of labels/, relative to src/.
list(APPEND SOURCES
  labels/design_screen.cpp
  labels/label_lines.cpp
  labels/test_label.cpp
)
