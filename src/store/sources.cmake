# Sources of store/, relative to src/.
target_sources(penroster_program PRIVATE
  store/record_manager.cpp
  store/mailing_list.cpp
  store/record_panel.cpp
  store/record_form.cpp
  store/validation.cpp
  store/browse.cpp
  store/file_select.cpp
  store/files_window.cpp
  store/deletion.cpp
)
