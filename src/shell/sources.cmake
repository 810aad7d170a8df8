# Sources of shell/, relative to src/.
list(APPEND SOURCES
  shell/command_line.cpp
  shell/labels_mode.cpp
  shell/main_menu.cpp
  shell/main_screen.cpp
  shell/program.cpp
  shell/program_hooks.cpp
  shell/query_mode.cpp
  shell/transfer_mode.cpp
)
