list(APPEND TESTS_platform
  platform/machine_test.cpp
)
