# Sources of settings/, relative to src/.
list(APPEND SOURCES
  settings/colour_screen.cpp
  settings/config.cpp
  settings/defaults_screen.cpp
)
