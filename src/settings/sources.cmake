# Sources of settings/, relative to src/.
target_sources(penroster_program PRIVATE
  settings/colours.cpp
)
