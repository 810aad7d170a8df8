# Sources of lists/, relative to src/.
list(APPEND SOURCES
  lists/browse.cpp
  lists/deletion.cpp
  lists/file_select.cpp
  lists/list_query.cpp
  lists/files_window.cpp
  lists/record_form.cpp
  lists/record_panel.cpp
  lists/validation.cpp
)
