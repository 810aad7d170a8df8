# Tests of lists/, relative to tests/.
list(APPEND TESTS_lists
  lists/record_form_test.cpp
  lists/validation_test.cpp
  lists/browse_test.cpp
  lists/file_select_test.cpp
  lists/deletion_test.cpp
  lists/two_runs_test.cpp
  lists/server_lists_test.cpp
  lists/damaged_list_test.cpp
)
