# Sources of settings/, relative to src/.
list(APPEND SOURCES
  settings/config.cpp
)
