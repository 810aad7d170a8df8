list(APPEND TESTS_store
  store/store_fixture.cpp
  store/record_manager_test.cpp
  store/mailing_list_test.cpp
)
