# Tests of platform/, relative to tests/: one test program a room, each linked with its room
# and the rooms below it (tests/CMakeLists.txt). The machine's tests run it on the scripted
# front end, the machine's test double in the terminal room.
list(APPEND TESTS_platform_host
  platform/host/cp437_test.cpp
  platform/host/host_faults_test.cpp
  platform/host/program_home_test.cpp
)
list(APPEND TESTS_platform_keyed
  platform/keyed/keyed_store_test.cpp
  platform/keyed/store_fixture.cpp
  platform/keyed/stores_under_test.cpp
  platform/keyed/record_manager_test.cpp
  platform/keyed/store_faults_test.cpp
  platform/keyed/pg_store_test.cpp
)
list(APPEND TESTS_platform_machine
  platform/machine/machine_test.cpp
  platform/machine/keyboard_test.cpp
  platform/machine/dos_test.cpp
  platform/machine/dos_stdio_test.cpp
  platform/machine/printer_test.cpp
  platform/machine/sheet_settings_test.cpp
)
list(APPEND TESTS_platform_terminal
  platform/terminal/keydecode_test.cpp
  platform/terminal/colours_test.cpp
  platform/terminal/painter_test.cpp
)
