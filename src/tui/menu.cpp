// The light-bar menu: one row of item words in a box near the bottom of the screen, a light bar
// on the current item, browsing, help and the test label while it waits.
//
// Layout (L = the sum over the items of length + 1):
//   boxed (style 0 or 1): rows row to row + 2, L + 3 columns; items on row + 1 from column + 2
//   no box (any other style): one row, L - 1 columns; items on the row from the column
//   each item begins two columns after the previous item's last character
//   title (when given): at (item row - 2, first item's column - 2), in the item colours
//
// Invariants:
//  1. The menu holds no state between calls: it saves what it covers, draws, waits, restores
//     the covered area (title row included) and releases everything it took.
//  2. When the work tables or the save-under buffer cannot be had, nothing is drawn and the
//     result is -1, as for Escape.
//  3. Nothing is drawn outside the saved area: it takes in the title, which is cut to the
//     menu's right edge.
#include "tui/menu.h"

#include <cstring>

#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

MenuHooks hooks;

constexpr int kPageSteps = 10;

// The four work tables of one call, in one block of 4 x count ints.
struct ItemTables {
    int* length;
    int* first_character;
    int* first_column;
    int* last_column;
};

int upper_first(const char* item) {
    int character = static_cast<unsigned char>(item[0]);
    return character > 'Z' ? character - 32 : character;
}

// Steps through the list until `steps` are done or a step reports the end of the list.
void browse(int (*step)(), int steps) {
    if (step == nullptr) return;
    for (int i = 0; i < steps; ++i)
        if (step() != 0) return;
}

}  // namespace

MenuHooks& menu_hooks() { return hooks; }

int menu_bar(int row, int column, const char* const* items, int count, int foreground,
             int background, int border_style, int border_foreground, int border_background,
             int bar_foreground, int bar_background, const char* title, const HelpTopic* help) {
    if (items == nullptr || count < 1) return -1;

    // Measuring.
    const bool boxed = border_style == 0 || border_style == 1;
    int total = 0;
    for (int i = 0; i < count; ++i) total += static_cast<int>(std::strlen(items[i])) + 1;
    const int area_rows = boxed ? 3 : 1;
    const int area_width = boxed ? total + 3 : total - 1;
    const int item_row = boxed ? row + 1 : row;
    const int item_column = boxed ? column + 2 : column;
    const bool has_title = title != nullptr && title[0] != '\0';
    const int title_row = item_row - 2;
    const int title_column = item_column - 2;
    if (area_width < 1) return -1;
    // The saved area reaches out to the title (for a boxed menu: the row above the box, from
    // the box's left column).
    const int save_top = has_title ? title_row : row;
    const int save_left = has_title && title_column < column ? title_column : column;
    const int save_bottom = row + area_rows - 1;
    const int save_right = column + area_width - 1;
    const int save_width = save_right - save_left + 1;

    const HeapBlock tables(sizeof(int) * 4 * static_cast<size_t>(count));
    if (!tables) return -1;
    int* block = tables.as<int>();
    ItemTables table{block, block + count, block + 2 * count, block + 3 * count};
    const HeapBlock saved(static_cast<size_t>(save_bottom - save_top + 1) * save_width * 2);
    if (!saved) return -1;
    uint8_t* save_under = saved.as<uint8_t>();

    bool letters_allowed = true;
    for (int i = 0; i < count; ++i) {
        table.length[i] = static_cast<int>(std::strlen(items[i]));
        table.first_character[i] = upper_first(items[i]);
        for (int j = 0; j < i; ++j)
            if (table.first_character[j] == table.first_character[i]) letters_allowed = false;
    }

    // Drawing.
    save_region(save_top, save_left, save_bottom, save_right, save_under);
    scroll_region(0, foreground, background, row, column, save_bottom, save_right, 0);
    if (boxed)
        draw_box(row, column, save_bottom, save_right, border_foreground, border_background,
                 border_style);
    if (has_title) {
        char text[81];
        const size_t room = static_cast<size_t>(save_right - title_column + 1);
        size_t length = std::strlen(title);
        if (length > room) length = room;
        if (length > sizeof text - 1) length = sizeof text - 1;
        std::memcpy(text, title, length);
        text[length] = '\0';
        print_at(title_row, title_column, foreground, background, text);
    }
    int next_column = item_column;
    for (int i = 0; i < count; ++i) {
        print_at(item_row, next_column, foreground, background, items[i]);
        table.first_column[i] = next_column;
        table.last_column[i] = next_column + table.length[i] - 1;
        next_column = table.last_column[i] + 2;
    }

    // Choosing.
    int current = 0;
    int result = -1;
    for (;;) {
        fill_attribute(item_row, table.first_column[current], item_row, table.last_column[current],
                       bar_foreground, bar_background);
        int code = 0;
        bool extended = read_key(code) == 1;
        if (!extended && code == ' ') {
            extended = true;
            code = key::kScanRight;
        }
        if (extended) {
            switch (code) {
                case key::kScanF1:
                    if (hooks.help != nullptr) hooks.help(help);
                    break;
                case key::kScanF2:
                    if (hooks.test_label != nullptr) hooks.test_label();
                    break;
                case key::kScanUp: browse(hooks.previous_record, 1); break;
                case key::kScanPgUp: browse(hooks.previous_record, kPageSteps); break;
                case key::kScanDown: browse(hooks.next_record, 1); break;
                case key::kScanPgDn: browse(hooks.next_record, kPageSteps); break;
                case key::kScanLeft:
                case key::kScanRight:
                    fill_attribute(item_row, table.first_column[current], item_row,
                                   table.last_column[current], foreground, background);
                    if (code == key::kScanLeft) current = current == 0 ? count - 1 : current - 1;
                    else current = current == count - 1 ? 0 : current + 1;
                    break;
                default: error_beep(); break;
            }
            continue;
        }
        if (code == key::kEscape) break;
        if (code == key::kEnter) {
            result = current;
            break;
        }
        if (!letters_allowed) {
            error_beep();
            continue;
        }
        const int letter = code > 'Z' ? code - 32 : code;
        int chosen = -1;
        for (int i = 0; i < count && chosen < 0; ++i)
            if (table.first_character[i] == letter) chosen = i;
        if (chosen >= 0) {
            result = chosen;
            break;
        }
        error_beep();
    }

    restore_region(save_top, save_left, save_bottom, save_right, save_under);
    return result;
}
