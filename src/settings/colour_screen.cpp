// The Colours screen: the colour chart, the nine numbers and the model of the main screen.
#include "settings/colour_screen.h"

#include <string_view>

#include "core/colours.h"
#include "core/help_texts.h"
#include "core/main_screen_frame.h"
#include "settings/config.h"
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/video.h"

namespace {

constexpr int kHeading = 11;         // light cyan on black: the chart's headings and the labels
constexpr int kValueForeground = 1;  // the numbers: blue on light grey
constexpr int kValueBackground = 7;

// One number of the screen: the colour it edits, where it stands, its width (2 for a
// foreground 0-15, 1 for a background 0-7) and its label, which ends just before it.
struct ColourItem {
    int ColourScheme::*colour;
    int row, column, width;
    int label_column;
    const char* label;
};

// In edit order (Enter and Down go down this table, Up and Home back up).
constexpr ColourItem kItems[kColourItemCount] = {
    {&ColourScheme::screen_foreground, 5, 35, 2, 15, "Screen Foreground : "},
    {&ColourScheme::screen_background, 5, 63, 1, 37, "      Screen Background : "},
    {&ColourScheme::menu_foreground, 6, 35, 2, 15, "  Menu Foreground : "},
    {&ColourScheme::menu_background, 6, 63, 1, 37, "        Menu Background : "},
    {&ColourScheme::setting_prompts, 7, 35, 2, 15, "  Setting Prompts : "},
    {&ColourScheme::memo_background, 7, 63, 1, 37, "        Memo Background : "},
    {&ColourScheme::settings, 8, 35, 2, 14, "          Settings : "},
    {&ColourScheme::field_names, 9, 35, 2, 21, "Field Names : "},
    {&ColourScheme::box_borders, 10, 35, 2, 15, "      Box Borders : "},
};

constexpr bool labels_end_at_their_values() {
    for (const ColourItem& item : kItems)
        if (item.label_column + static_cast<int>(std::string_view(item.label).size()) !=
            item.column)
            return false;
    return true;
}
static_assert(labels_end_at_their_values(), "each label ends just before its number");

// The number of colours an item's width allows: 16 foregrounds, 8 backgrounds.
int colour_range(const ColourItem& item) { return item.width == 2 ? 16 : 8; }

// A typed value brought into its range: reduced modulo the range, a negative one too (-1 is
// the last colour), so every number left is a colour the screen can show.
int into_range(int value, int range) {
    const int reduced = value % range;
    return reduced < 0 ? reduced + range : reduced;
}

void show_value(const ColourItem& item) {
    set_cursor(item.row, item.column);
    screen_printf(kValueForeground, kValueBackground, item.width == 2 ? "%2d" : "%1d",
                  colours().*item.colour);
}

void draw_values() {
    for (const ColourItem& item : kItems) show_value(item);
}

// Rows 0-3: the headings, the numbers 0-15 and a sample of each colour, then the labels.
void draw_chart() {
    print_at(0, 20, kHeading, 0, "|<------------  Foreground Colors ------------>|");
    print_at(1, 20, kHeading, 0, "|<--Background Colors-->|");
    print_at(2, 20, 7, 0, "  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15");
    for (int k = 0; k < 16; ++k) {
        set_cursor(3, 20 + 3 * k);
        put_string("  ", 7, 0);
        // 0-7 as backgrounds (black on the colour), 8-15 as foregrounds on black.
        if (k < 8) put_cell('X', 0, k);
        else put_cell('X', k, 0);
    }
    for (const ColourItem& item : kItems)
        print_at(item.row, item.label_column, kHeading, 0, item.label);
}

// Row 14 of the model: the status panel's first row with sample captions and values.
void draw_model_status_row() {
    const ColourScheme& c = colours();
    const int back = c.screen_background;
    set_cursor(14, 1);
    put_string("\xB3", c.box_borders, back);
    put_string(" SETTING PROMPT", c.setting_prompts, back);
    put_string(" SETTING", c.settings, back);
    put_string(" \xB3", c.box_borders, back);
    put_string(" ACROSS     ", c.setting_prompts, back);
    put_string("\xB3", c.box_borders, back);
    put_string("  WIDTH        ", c.setting_prompts, back);
    put_string("\xB3", c.box_borders, back);
    put_string(" F1 ", 15, back);
    put_string("- Help ", 7, back);
    put_string("Esc ", 15, back);
    put_string("- Quit ", 7, back);
    put_string("\xB3", c.box_borders, back);
}

// Rows 21-24 of the model: a menu box in the menu colours beside the screen's four keys.
void draw_model_keys() {
    const ColourScheme& c = colours();
    const int fore = c.screen_foreground;
    const int back = c.screen_background;
    struct KeyRow {
        const char* box;  // null: no box on this row
        const char* text;
    };
    constexpr KeyRow kRows[4] = {
        {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
         "  Control+Enter - Return to PENROSTER with new colors"},
        {"\xB3 MENUS          \xB3", "         Escape - Return to PENROSTER with old colors"},
        {"\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
         "           PgDn - Save colors to disk"},
        {nullptr, "                            PgUp - Get old colors from disk"},
    };
    for (int i = 0; i < 4; ++i) {
        set_cursor(21 + i, 1);
        if (kRows[i].box) put_string(kRows[i].box, c.menu_foreground, c.menu_background);
        put_string(kRows[i].text, fore, back);
    }
}

}  // namespace

void colour_model_draw() {
    const ColourScheme& c = colours();
    for (int row = 12; row <= 24; ++row) {
        set_cursor(row, 0);
        put_cells(80, ' ', c.screen_foreground, c.screen_background);
    }
    draw_status_border(13, true);
    draw_model_status_row();
    draw_status_border(15, false);

    draw_record_frame_border(17, true);
    set_cursor(18, 12);
    put_string("\xBA", c.box_borders, 0);
    put_string("   Field Names:                                         ", c.field_names, 0);
    put_string("\xBA", c.box_borders, 0);
    draw_record_frame_border(19, false);

    draw_model_keys();
}

int colour_item(int item) {
    if (item < 0 || item >= kColourItemCount) return -1;
    const ColourItem& it = kItems[item];
    int& value = colours().*it.colour;
    set_cursor(it.row, it.column);
    const int key = number_input(it.width, value, 0, 1, 0, 1);
    value = into_range(value, colour_range(it));
    show_value(it);
    return key;
}

int colour_screen() {
    const ScreenKeys keys(&kHelpUtilities);
    const ColourScheme entered = colours();
    clear_screen();
    cursor_on();
    draw_chart();
    draw_values();
    int item = 0;
    for (;;) {
        colour_model_draw();
        switch (colour_item(item)) {
            case key::kEnter:
            case key::kDown: item = (item + 1) % kColourItemCount; break;
            case key::kShiftTab:  // Up comes as Shift+Tab
            case key::kUp:
            case key::kHome:  // the number input keeps Home for itself (to its first cell)
                item = (item + kColourItemCount - 1) % kColourItemCount;
                break;
            case key::kCtrlEnter: cursor_off(); return 1;
            case key::kEscape:
                // Back to the file's colours; a file that cannot be read whole gives back the
                // colours the screen began with, so Escape never keeps a change.
                if (config_reload() == 0) colours() = entered;
                cursor_off();
                return 1;
            case key::kPgDn: config_write(); break;
            case key::kPgUp:
                config_reload();
                draw_values();
                item = 0;
                break;
            case -1: cursor_off(); return 1;  // no memory left to edit a number: leave as it is
            default: break;
        }
    }
}
