list(APPEND TESTS_platform
  platform/machine_test.cpp
)
list(APPEND TESTS_platform platform/keyed_store_test.cpp)
