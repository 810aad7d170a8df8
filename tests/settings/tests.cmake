# Tests of settings/, relative to tests/.
list(APPEND TESTS_settings
  settings/colour_screen_test.cpp
  settings/config_test.cpp
  settings/defaults_screen_test.cpp
)
