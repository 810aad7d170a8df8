# Sources of labels/, relative to src/.
target_sources(penroster_program PRIVATE
  labels/label_values.cpp
)
