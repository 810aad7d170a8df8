// The ACROSS, WIDTH and LINES values of the status panel, in Settings on Screen Background.
#include "labels/label_values.h"

#include <cstdio>

#include "settings/colours.h"
#include "settings/label_format.h"
#include "tui/screen.h"

namespace {
// Every text fills five cells, as do the blanks for a code outside the table, so a newly shown
// width leaves nothing of the previous one behind.
constexpr const char* kWidthTexts[5] = {" 2.5\"", "  3\" ", " 3.5\"", "  4\" ", "  5\" "};
}

const char* label_width_text(int width_code) {
    if (width_code < 0 || width_code > 4) return "     ";
    return kWidthTexts[width_code];
}

void show_across() {
    char text[4];
    // The remainder keeps this to one digit: 12 across would show as 2.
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
    // Seven lines marks a rotary card. Other counts print one digit and a blank, so "6 " also
    // overwrites the second character of an earlier "R4".
    if (f.lines_per_label == 7)
        std::snprintf(text, sizeof text, "%s", f.width_code == 4 ? "R5" : "R4");
    else
        std::snprintf(text, sizeof text, "%d ", f.lines_per_label % 10);
    print_at(2, 36, colours().settings, colours().screen_background, text);
}
