# Sources of the test support libraries, relative to tests/.
set(TEST_MACHINE_SOURCES support/machine_fixture.cpp support/pg_test_server.cpp)
set(TEST_PROGRAM_SOURCES support/program_fixture.cpp)
