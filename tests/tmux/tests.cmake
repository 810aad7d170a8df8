# Tests of the real terminal front end in tmux.
add_executable(tmux_keyecho tmux/keyecho.cpp)
target_link_libraries(tmux_keyecho PRIVATE penroster_platform_terminal)

find_program(TMUX_EXECUTABLE tmux)
if(TMUX_EXECUTABLE)
  add_test(NAME tmux.keys
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tmux/keys_test.sh $<TARGET_FILE:tmux_keyecho>)
  # It runs alone: its wake-up count and its painting of a busy job are not measured under the
  # load of other tests.
  set_tests_properties(tmux.keys PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# Tests of the real penroster binary, each a script given the binary's path:
#  program_road  first start, help, quit, and the typical road of adding contacts;
#  colours       the Colours screen saves a new screen background, a restart draws the main
#                screen in it; the same screen under NO_COLOR;
#  typeahead     pastes stored whole, a burst of 1,000 Down keys, keys held behind the
#                too-small notice, "Quit ? " never answered by keys typed ahead of it;
#  sheet_labels  the sheet printer (pdf:FILE): PRINT, Entire Database, "Start at label : "
#                answered, the PDF read back with pdftotext -bbox;
#  sheet_module  the program links no cairo, pango or libpq; without its sheet printer's
#                module, --labels and a pdf: target tell it (exit 78, the error box);
#  labels_print  the Design screen set to 3 across, PRINT, Entire Database to a file target,
#                the bytes compared;
#  printer_failures  a failing print command (`|false`, one that does not exist) told within
#                its job; the record typed at Edit in raw mode printed as labels;
#  accents       "Müller" and "José" typed into Add, shown after a restart and found by the
#                query mode in either case;
#  small_window  at 80 x 24 the notice says how to leave, Ctrl+C there ends the program with
#                the terminal's settings as before and nothing lost; the window-size request;
#  memo          memos written, quit, restart, found in the memo list; a pasted paragraph of
#                2,000 characters stored whole;
#  shared_lists  two PCs on one list of the PostgreSQL test server (skipped without one);
#  readonly_home a program directory on a read-only mount is said at start-up (skipped
#                without root).
# Each runs its program on tmux servers of its own (-L names with the script's process id) in
# a program directory of its own, so they run beside each other and beside the other tests.
if(TMUX_EXECUTABLE)
  foreach(script program_road colours typeahead labels_print printer_failures accents small_window sheet_labels sheet_module memo shared_lists readonly_home)
    add_test(NAME tmux.${script}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tmux/${script}_test.sh $<TARGET_FILE:penroster>)
    set_tests_properties(tmux.${script} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
  endforeach()
endif()
