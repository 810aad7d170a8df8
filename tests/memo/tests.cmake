# Tests of memo/, relative to tests/.
list(APPEND TESTS_memo
  memo/memo_editor_test.cpp
  memo/memo_file_life_test.cpp
  memo/memo_list_print_test.cpp
  memo/memo_store_test.cpp
)
