// The configuration file as the screens below the settings see it: write it whole, or read it
// back whole into the settings. The settings layer owns PRX.CFG; the shell installs its writer
// and reader at start-up, so a screen of another subsystem (the Design screen's PgDn and PgUp)
// can save and restore without reaching into settings/.
#pragma once

using SettingsWrite = void (*)();
using SettingsReload = int (*)();

void settings_file_install(SettingsWrite write, SettingsReload reload);

// Writes PRX.CFG from the settings in memory (the writer reports its own failure); nothing
// when no writer is installed.
void settings_file_write();
// Reads PRX.CFG back into the settings: 1 when applied, 0 when nothing changed (no reader
// installed, or a file that could not be read whole).
int settings_file_reload();
