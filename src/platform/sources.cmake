# Sources of platform/, relative to src/.
target_sources(penroster_platform PRIVATE
  platform/machine.cpp
  platform/keyring.cpp
  platform/interrupts.cpp
  platform/bios_video.cpp
  platform/bios_keyboard.cpp
  platform/scripted_host.cpp
  platform/keyed_store.cpp
  platform/keyed_store_spec.cpp
  platform/keyed_store_vfs.cpp
  platform/host_files.cpp
  platform/dos_names.cpp
  platform/dos_int21.cpp
  platform/dos_stdio.cpp
  platform/printer.cpp
  platform/program_home.cpp
  platform/cp437.cpp
  platform/keydecode.cpp
  platform/colours.cpp
  platform/painter.cpp
  platform/signals.cpp
  platform/terminal_host.cpp
)
