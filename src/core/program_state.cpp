// The program state's one instance, and the one reset of everything program-wide.
#include "core/program_state.h"

#include <cassert>

#include "core/colours.h"
#include "core/default_record.h"
#include "core/label_format.h"
#include "core/list_file_hooks.h"
#include "core/printer_options.h"
#include "core/settings_file.h"
#include "core/status_panel.h"
#include "tui/heap.h"
#include "tui/menu.h"
#include "tui/screen_keys.h"
#include "tui/video.h"
#include "tui/window.h"

AppState& app() {
    static AppState state;
    return state;
}

namespace {
constexpr int kMaxSubsystemResets = 8;
struct SubsystemResets {
    StateReset resets[kMaxSubsystemResets] = {};
    int count = 0;
};
// Filled by the program's wiring place at start-up; kept through every reset.
SubsystemResets g_subsystem_resets;
}  // namespace

bool program_state_reset_install(StateReset reset) {
    SubsystemResets& r = g_subsystem_resets;
    for (int i = 0; i < r.count; ++i)
        if (r.resets[i] == reset) return true;
    if (reset == nullptr || r.count >= kMaxSubsystemResets) return false;
    r.resets[r.count++] = reset;
    return true;
}

void program_state_reset() {
    const SubsystemResets& r = g_subsystem_resets;
    for (int i = 0; i < r.count; ++i) r.resets[i]();
    app() = AppState{};
    colours_reset();
    label_format_reset();
    printer_options_reset();
    default_record_reset();
    main_screen_redraw_install(nullptr);
    settings_file_install(nullptr, nullptr);
    list_file_hooks_install({});
    window_stack_reset();
    heap_release_all();
    heap_fail_after(0);
    video_state_reset();
    screen_keys_reset();
    menu_hooks() = MenuHooks{};
    // The start-up state: no window, no heap block, no list loaded, no screen in.
    assert(window_top() == nullptr);
    assert(heap_blocks_in_use() == 0);
    assert(app().raw_mode == 1 && app().record_count == 0);
    assert(app().current_file_name[0] == '\0');
}
