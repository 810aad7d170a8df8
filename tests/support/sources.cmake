# Sources of the test support libraries, relative to tests/.
set(TEST_HOST_SOURCES support/home_fixture.cpp support/golden.cpp support/child_run.cpp
                      support/read_only_mount.cpp)
set(TEST_KEYED_SOURCES support/pg_test_server.cpp)
set(TEST_MACHINE_SOURCES support/machine_fixture.cpp)
set(TEST_PROGRAM_SOURCES support/program_fixture.cpp)
