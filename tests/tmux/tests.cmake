# Tests of the real terminal front end in tmux.
add_executable(tmux_keyecho tmux/keyecho.cpp)
target_link_libraries(tmux_keyecho PRIVATE penroster_platform)

find_program(TMUX_EXECUTABLE tmux)
if(TMUX_EXECUTABLE)
  add_test(NAME tmux.keys
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tmux/keys_test.sh $<TARGET_FILE:tmux_keyecho>)
  set_tests_properties(tmux.keys PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# The real penroster binary: first start, help, quit, and the typical road of adding contacts.
if(TMUX_EXECUTABLE)
  add_test(NAME tmux.program_road
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tmux/program_road_test.sh $<TARGET_FILE:penroster>)
  set_tests_properties(tmux.program_road PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()

# The real penroster binary: the Colours screen saves a new screen background, a restart
# draws the main screen in it; the same screen under NO_COLOR.
if(TMUX_EXECUTABLE)
  add_test(NAME tmux.colours
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tmux/colours_test.sh $<TARGET_FILE:penroster>)
  set_tests_properties(tmux.colours PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()

# Typing ahead in the real binary: pastes stored whole, a burst of 1,000 Down keys, keys held
# behind the too-small notice, "Quit ? " never answered by keys typed ahead of it.
if(TMUX_EXECUTABLE)
  add_test(NAME tmux.typeahead
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tmux/typeahead_test.sh $<TARGET_FILE:penroster>)
  set_tests_properties(tmux.typeahead PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()

# The real penroster binary: the Design screen set to 3 across, PRINT, Entire Database to a
# file target, the bytes compared.
if(TMUX_EXECUTABLE)
  add_test(NAME tmux.labels_print
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tmux/labels_print_test.sh $<TARGET_FILE:penroster>)
  set_tests_properties(tmux.labels_print PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()

# Memos in the real binary: written, quit, restart, found in the memo list; a pasted paragraph of
# 2,000 characters stored whole.
if(TMUX_EXECUTABLE)
  add_test(NAME tmux.memo
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tmux/memo_test.sh $<TARGET_FILE:penroster>)
  set_tests_properties(tmux.memo PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()
