# Sources of platform/terminal/, relative to src/.
list(APPEND SOURCES
  platform/terminal/colours.cpp
  platform/terminal/keydecode.cpp
  platform/terminal/painter.cpp
  platform/terminal/signals.cpp
  platform/terminal/terminal_host.cpp
)
