list(APPEND TESTS_platform
  platform/machine_test.cpp
)
list(APPEND TESTS_platform platform/keyed_store_test.cpp)
list(APPEND TESTS_platform
  platform/keydecode_test.cpp
  platform/cp437_test.cpp
  platform/colours_test.cpp
  platform/painter_test.cpp
)
list(APPEND TESTS_platform
  platform/dos_test.cpp
  platform/dos_stdio_test.cpp
  platform/printer_test.cpp
  platform/program_home_test.cpp
)
