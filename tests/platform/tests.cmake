# Tests of platform/, relative to tests/.
list(APPEND TESTS_platform
  platform/machine_test.cpp
  platform/keyboard_test.cpp
  platform/keyed_store_test.cpp
  platform/store_fixture.cpp
  platform/stores_under_test.cpp
  platform/record_manager_test.cpp
  platform/pg_store_test.cpp
  platform/keydecode_test.cpp
  platform/cp437_test.cpp
  platform/colours_test.cpp
  platform/painter_test.cpp
  platform/dos_test.cpp
  platform/dos_stdio_test.cpp
  platform/printer_test.cpp
  platform/host_faults_test.cpp
  platform/program_home_test.cpp
)
