# Sources of shell/, relative to src/.
list(APPEND SOURCES
  shell/main_menu.cpp
  shell/main_screen.cpp
  shell/program.cpp
)
