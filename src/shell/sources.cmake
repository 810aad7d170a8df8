# Sources of shell/, relative to src/.
target_sources(penroster_program PRIVATE
  shell/app_state.cpp
  shell/messages.cpp
)
