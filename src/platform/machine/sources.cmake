# Sources of platform/machine/, relative to src/.
list(APPEND SOURCES
  platform/machine/bios_keyboard.cpp
  platform/machine/bios_video.cpp
  platform/machine/dos_int21.cpp
  platform/machine/dos_stdio.cpp
  platform/machine/interrupts.cpp
  platform/machine/keyring.cpp
  platform/machine/machine.cpp
  platform/machine/printer.cpp
  platform/machine/shell_command.cpp
  platform/machine/sheet_printer.cpp
  platform/machine/sheet_settings.cpp
  platform/machine/sheet_templates.cpp
)
