# Tests of the real terminal front end in tmux.
add_executable(tmux_keyecho tmux/keyecho.cpp)
target_link_libraries(tmux_keyecho PRIVATE penroster_platform)

find_program(TMUX_EXECUTABLE tmux)
if(TMUX_EXECUTABLE)
  add_test(NAME tmux.keys
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tmux/keys_test.sh $<TARGET_FILE:tmux_keyecho>)
  set_tests_properties(tmux.keys PROPERTIES TIMEOUT 120)
endif()
