# Sources of platform/host/, relative to src/.
list(APPEND SOURCES
  platform/host/calendar.cpp
  platform/host/cp437.cpp
  platform/host/dos_names.cpp
  platform/host/host_faults.cpp
  platform/host/host_files.cpp
  platform/host/host_output.cpp
  platform/host/program_home.cpp
  platform/host/program_module.cpp
  platform/host/text_charset.cpp
  platform/host/utf8.cpp
)
