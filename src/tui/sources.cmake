# Sources of tui/, relative to src/.
list(APPEND SOURCES
  tui/dos_services.cpp
  tui/field_input.cpp
  tui/field_keys.cpp
  tui/heap.cpp
  tui/menu.cpp
  tui/printer_services.cpp
  tui/screen.cpp
  tui/screen_keys.cpp
  tui/strings.cpp
  tui/video.cpp
  tui/window.cpp
)
