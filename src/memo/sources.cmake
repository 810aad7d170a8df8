# Sources of memo/, relative to src/.
list(APPEND SOURCES
  memo/memo_date.cpp
  memo/memo_dialogs.cpp
  memo/memo_editor.cpp
  memo/memo_file_life.cpp
  memo/memo_list_window.cpp
  memo/memo_print.cpp
  memo/memo_record.cpp
  memo/memo_screen.cpp
  memo/memo_store.cpp
)
