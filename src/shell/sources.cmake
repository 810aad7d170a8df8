# Sources of shell/, relative to src/.
target_sources(penroster_program PRIVATE
  shell/program.cpp
  shell/main_menu.cpp
  shell/main_screen.cpp
  shell/app_state.cpp
  shell/messages.cpp
)
