list(APPEND TESTS_tui
  tui/video_test.cpp
  tui/screen_test.cpp
  tui/window_test.cpp
  tui/menu_test.cpp
  tui/strings_test.cpp
  tui/printer_services_test.cpp
  tui/dos_services_test.cpp
  tui/heap_test.cpp
)
list(APPEND TESTS_tui tui/field_input_test.cpp tui/screen_keys_test.cpp)
