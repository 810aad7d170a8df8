# Sources of labels/, relative to src/.
list(APPEND SOURCES
  labels/label_lines.cpp
)
