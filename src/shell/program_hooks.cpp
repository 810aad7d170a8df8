/*
 * Hands functions of higher layers to the modules that call them back later; program_start runs it
 * before the configuration is read, so the hooks stand when screens first draw.
 */
#include "shell/program_hooks.h"

#include "core/help.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/status_panel.h"
#include "labels/test_label.h"
#include "lists/browse.h"
#include "memo/memo_file_life.h"
#include "memo/memo_store.h"
#include "settings/config.h"
#include "shell/main_screen.h"

void program_hooks_install() {
    help_install();
    browse_install();
    test_label_install();
    settings_file_install(config_write, config_reload);
    main_screen_redraw_install(main_screen_redraw);
    memo_file_life_install();
    program_state_reset_install(memo_state_reset);
}
