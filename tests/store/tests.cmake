list(APPEND TESTS_store
  store/store_fixture.cpp
  store/record_manager_test.cpp
  store/mailing_list_test.cpp
)
list(APPEND TESTS_store
  store/record_form_test.cpp
  store/validation_test.cpp
  store/browse_test.cpp
)
list(APPEND TESTS_store
  store/file_select_test.cpp
  store/deletion_test.cpp
)
