# Tests of store/, relative to tests/.
list(APPEND TESTS_store
  store/record_form_test.cpp
  store/validation_test.cpp
  store/browse_test.cpp
  store/file_select_test.cpp
  store/deletion_test.cpp
  store/two_runs_test.cpp
  store/server_lists_test.cpp
  store/damaged_list_test.cpp
  store/list_memos_test.cpp
)
