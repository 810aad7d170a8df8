# Tests of settings/, relative to tests/.
list(APPEND TESTS_settings
  settings/config_test.cpp
)
