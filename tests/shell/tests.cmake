# Test sources of shell/, relative to tests/.
list(APPEND TESTS_shell shell/messages_test.cpp)
list(APPEND TESTS_shell shell/program_test.cpp)
