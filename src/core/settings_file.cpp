// The configuration file's writer and reader as installed by the shell.
#include "core/settings_file.h"

namespace {
SettingsWrite g_write = nullptr;
SettingsReload g_reload = nullptr;
}  // namespace

void settings_file_install(SettingsWrite write, SettingsReload reload) {
    g_write = write;
    g_reload = reload;
}

void settings_file_write() {
    if (g_write) g_write();
}

int settings_file_reload() { return g_reload ? g_reload() : 0; }
