# Sources of platform/, relative to src/.
list(APPEND SOURCES
  platform/bios_keyboard.cpp
  platform/bios_video.cpp
  platform/calendar.cpp
  platform/colours.cpp
  platform/cp437.cpp
  platform/dos_int21.cpp
  platform/dos_names.cpp
  platform/dos_stdio.cpp
  platform/host_files.cpp
  platform/interrupts.cpp
  platform/keydecode.cpp
  platform/keyed_store.cpp
  platform/keyed_store_spec.cpp
  platform/sqlite_store.cpp
  platform/sqlite_store_vfs.cpp
  platform/keyring.cpp
  platform/machine.cpp
  platform/painter.cpp
  platform/printer.cpp
  platform/program_home.cpp
  platform/record_manager.cpp
  platform/signals.cpp
  platform/terminal_host.cpp
  platform/text_charset.cpp
  platform/utf8.cpp
)
