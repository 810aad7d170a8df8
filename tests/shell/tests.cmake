# Tests of shell/, relative to tests/.
list(APPEND TESTS_shell shell/program_test.cpp shell/screen_help_test.cpp shell/unwind_test.cpp)

# The real binary's command line, run as a script runs it.
add_test(NAME shell.command_line
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/shell/command_line_test.sh $<TARGET_FILE:penroster>)
# The manual page: rendered without warnings, the same options and exit statuses as --help.
add_test(NAME shell.manual_page
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/shell/manual_page_test.sh $<TARGET_FILE:penroster>
                 ${PROJECT_SOURCE_DIR})
# --import and --export with khard, Python's csv module and sqlite3 as the peers.
add_test(NAME shell.contacts_peers
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/shell/contacts_peers_test.sh $<TARGET_FILE:penroster>
                 ${PROJECT_SOURCE_DIR})
list(APPEND TESTS_shell shell/command_line_parse_test.cpp shell/query_mode_test.cpp
     shell/recipes_test.cpp shell/labels_mode_test.cpp)
# The query mode's and the label modes' tests also run the real binary.
set_property(SOURCE shell/query_mode_test.cpp shell/recipes_test.cpp shell/labels_mode_test.cpp APPEND
             PROPERTY COMPILE_DEFINITIONS PENROSTER_BINARY="$<TARGET_FILE:penroster>")
# The two long loops of the shell are test programs of their own (tests_shell_fault_loop,
# tests_shell_crash_loop), so the shuffled one-process pass of scripts/test.sh runs them beside
# the shell's other tests rather than after them.
list(APPEND TESTS_shell_fault_loop shell/fault_loop_test.cpp)
list(APPEND TESTS_shell_crash_loop shell/crash_loop_test.cpp)
