// The value slots of the main screen's status panel, in Settings on Screen Background:
// CURRENT FILE, SEARCH INDEX, RECORDS, ACROSS, WIDTH and LINES; and the whole-screen redraw hook.
#include "core/status_panel.h"

#include <cstdio>

#include "core/colours.h"
#include "core/label_format.h"
#include "core/program_state.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {
constexpr const char* kWidthTexts[5] = {" 2.5\"", "  3\" ", " 3.5\"", "  4\" ", "  5\" "};
constexpr const char* kIndexNames[4] = {"Last Name", "Key      ", "Company  ", "Zip Code "};

ScreenRedraw g_redraw = nullptr;
}  // namespace

const char* label_width_text(int width_code) {
    if (width_code < 0 || width_code > 4) return "     ";
    return kWidthTexts[width_code];
}

void show_across() {
    char text[4];
    std::snprintf(text, sizeof text, "%d", label_format().labels_across % 10);
    print_at(1, 36, colours().settings, colours().screen_background, text);
}

void show_width() {
    print_at(1, 49, colours().settings, colours().screen_background,
             label_width_text(label_format().width_code));
}

void show_lines() {
    const LabelFormat& f = label_format();
    char text[4];
    if (f.lines_per_label == 7)
        std::snprintf(text, sizeof text, "%s", f.width_code == 4 ? "R5" : "R4");
    else std::snprintf(text, sizeof text, "%d ", f.lines_per_label % 10);
    print_at(2, 36, colours().settings, colours().screen_background, text);
}

void show_file_name(const char* name) {
    const ColourScheme& c = colours();
    set_cursor(1, 16);
    put_cells(8, ' ', c.settings, c.screen_background);
    char text[9] = {};
    std::snprintf(text, sizeof text, "%.8s", name);
    print_at(1, 16, c.settings, c.screen_background, text);
}

void show_search_index() {
    const int index = app().active_index;
    if (index < 0 || index > 3) return;
    print_at(2, 16, colours().settings, colours().screen_background, kIndexNames[index]);
}

void show_record_count() {
    // The slot holds five cells (columns 50-54): counts up to 99,999 as they are, larger ones
    // in thousands with "K", so a list of any size shows its true size without overrunning the
    // panel.
    const ColourScheme& c = colours();
    set_cursor(2, 50);
    put_cells(5, ' ', c.settings, c.screen_background);
    char text[16];
    const int count = app().record_count;
    if (count > 99999) std::snprintf(text, sizeof text, "%dK", count / 1000);
    else std::snprintf(text, sizeof text, "%d", count);
    text[5] = '\0';
    print_at(2, 50, c.settings, c.screen_background, text);
}

void main_screen_redraw_install(ScreenRedraw redraw) { g_redraw = redraw; }

void redraw_main_screen() {
    if (g_redraw) g_redraw();
}
