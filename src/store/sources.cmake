# Sources of store/, relative to src/.
list(APPEND SOURCES
  store/browse.cpp
  store/deletion.cpp
  store/file_select.cpp
  store/list_memos.cpp
  store/list_query.cpp
  store/files_window.cpp
  store/record_form.cpp
  store/record_panel.cpp
  store/validation.cpp
)
