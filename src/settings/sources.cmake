# Sources of settings/, relative to src/.
target_sources(penroster_program PRIVATE
  settings/colours.cpp
  settings/config.cpp
  settings/help.cpp
  settings/help_texts.cpp
  settings/label_format.cpp
  settings/printer_options.cpp
)
