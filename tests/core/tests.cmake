# Tests of core/, relative to tests/.
list(APPEND TESTS_core
  core/mailing_list_test.cpp
  core/messages_test.cpp
  core/help_test.cpp
  core/printer_ready_test.cpp
  core/list_handle_test.cpp
)
