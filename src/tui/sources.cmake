# Sources of tui/, relative to src/.
target_sources(penroster_program PRIVATE
  tui/heap.cpp
  tui/video.cpp
  tui/screen.cpp
  tui/window.cpp
  tui/menu.cpp
  tui/printer_services.cpp
  tui/dos_services.cpp
  tui/strings.cpp
  tui/field_input.cpp
  tui/field_keys.cpp
)
