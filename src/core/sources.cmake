# Sources of core/, relative to src/.
list(APPEND SOURCES
  core/colours.cpp
  core/default_record.cpp
  core/help.cpp
  core/help_texts.cpp
  core/label_format.cpp
  core/list_file_hooks.cpp
  core/list_call.cpp
  core/list_handle.cpp
  core/mailing_list.cpp
  core/main_screen_frame.cpp
  core/messages.cpp
  core/printer_options.cpp
  core/printer_ready.cpp
  core/program_menu.cpp
  core/program_state.cpp
  core/settings_file.cpp
  core/status_panel.cpp
)
