// The FILES window: the names of the mailing-list files, five to a row, with a light bar, and
// under a rule the record count and the comment of the file under the bar.
//
//   SCREEN ROW   WHAT (V = name rows shown)
//   0            top border with the title " FILES "
//   1 .. V       the names at columns 2, 12, 22, 32, 42
//   V + 1        a single-line rule across the window
//   V + 2        "Records : " and the count, in Settings
//   V + 3        the comment, in Field Names
//   V + 4        bottom border
//
// Invariants:
//  1. The window never leaves the screen: it shows at most 20 rows of names (100 files). A
//     longer list scrolls a row at a time as the bar moves past the first or last row shown,
//     so every file stays reachable; an arrow on the right border says that names lie above
//     or below the rows shown.
//  2. The bar covers the 8 cells of the current name; `current` is the entry's place in the
//     list and `entry` the entry itself, moved together.
#include <cstdio>
#include <cstring>

#include "core/colours.h"
#include "core/help.h"
#include "core/help_texts.h"
#include "core/messages.h"
#include "lists/file_select.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

constexpr int kNamesPerRow = 5;
constexpr int kMaxNameRows = 20;  // 20 rows and 5 more for border, rule and details: 25 lines
constexpr int kWindowColumns = 52;
constexpr int kNameCells = 8;
constexpr int kFirstNameColumn = 2;
constexpr int kNameStep = 10;
constexpr int kRightBorderColumn = 53;
constexpr int kCountCells = 20;  // "Records : " and the ten digits of the largest count
constexpr int kCommentCells = 40;
constexpr int kRuleCharacter = 0xC4;
constexpr int kDoubleVertical = 0xBA;
constexpr int kArrowUp = 0x18;
constexpr int kArrowDown = 0x19;

struct FilesView {
    FileEntry* first = nullptr;
    int count = 0;
    int rows = 0;       // name rows shown
    int list_rows = 0;  // name rows the whole list needs
    int top = 0;        // list row shown on the first name row
    int current = 0;
    FileEntry* entry = nullptr;
};

int screen_row(const FilesView& v, int index) { return 1 + index / kNamesPerRow - v.top; }
int screen_column(int index) { return kFirstNameColumn + kNameStep * (index % kNamesPerRow); }

void paint_bar(const FilesView& v, int foreground, int background) {
    const int row = screen_row(v, v.current);
    const int column = screen_column(v.current);
    fill_attribute(row, column, row, column + kNameCells - 1, foreground, background);
}

void light_bar(const FilesView& v) { paint_bar(v, 0, 7); }
void unlight_bar(const FilesView& v) {
    paint_bar(v, colours().setting_prompts, colours().screen_background);
}

void draw_scroll_marks(const FilesView& v) {
    const ColourScheme& c = colours();
    const bool above = v.top > 0;
    const bool below = v.top + v.rows < v.list_rows;
    set_cursor(1, kRightBorderColumn);
    put_cell(above ? kArrowUp : kDoubleVertical, c.box_borders, c.screen_background);
    set_cursor(v.rows, kRightBorderColumn);
    put_cell(below ? kArrowDown : kDoubleVertical, c.box_borders, c.screen_background);
}

// Writes the name rows from list row `top` on.
void draw_names(const FilesView& v) {
    const ColourScheme& c = colours();
    for (int row = 1; row <= v.rows; ++row) {
        set_cursor(row, 1);
        put_cells(kWindowColumns, ' ', c.setting_prompts, c.screen_background);
    }
    FileEntry* e = v.first;
    int index = 0;
    for (; e != nullptr && index < v.top * kNamesPerRow; e = e->next) ++index;
    for (; e != nullptr && index < (v.top + v.rows) * kNamesPerRow; e = e->next, ++index) {
        char name[kNameCells + 1];
        std::snprintf(name, sizeof name, "%.8s", e->name);
        print_at(screen_row(v, index), screen_column(index), c.setting_prompts, c.screen_background,
                 name);
    }
    draw_scroll_marks(v);
}

void show_details(const FilesView& v) {
    const ColourScheme& c = colours();
    const FileEntry& e = *v.entry;
    const int count_row = v.rows + 2, comment_row = v.rows + 3;

    char text[kCountCells + 8];
    if (e.status == 0)
        std::snprintf(text, sizeof text, "Records : %lu", static_cast<unsigned long>(e.count));
    else std::snprintf(text, sizeof text, "Records : ");
    set_cursor(count_row, kFirstNameColumn);
    put_cells(kCountCells, ' ', c.settings, c.screen_background);
    print_at(count_row, kFirstNameColumn, c.settings, c.screen_background, text);

    // A file that could not be read shows why in place of its comment.
    char comment[kCommentCells + 1];
    if (e.status == 0) std::snprintf(comment, sizeof comment, "%.40s", e.comment);
    else error_text(e.status, comment, sizeof comment);
    set_cursor(comment_row, kFirstNameColumn);
    put_cells(kCommentCells, ' ', c.field_names, c.screen_background);
    print_at(comment_row, kFirstNameColumn, c.field_names, c.screen_background, comment);
}

// Keeps the current name inside the rows shown; redraws the names when they scroll.
void follow_bar(FilesView& v) {
    const int row = v.current / kNamesPerRow;
    int top = v.top;
    if (row < top) top = row;
    if (row >= top + v.rows) top = row - v.rows + 1;
    if (top != v.top) {
        v.top = top;
        draw_names(v);
    }
}

void move_back(FilesView& v) {
    if (v.entry->previous == nullptr) return;
    unlight_bar(v);
    v.entry = v.entry->previous;
    --v.current;
    follow_bar(v);
    light_bar(v);
}

// On to the next name; from the last name back to the first.
void move_on(FilesView& v) {
    unlight_bar(v);
    if (v.entry->next != nullptr) {
        v.entry = v.entry->next;
        ++v.current;
    } else {
        v.entry = v.first;
        v.current = 0;
    }
    follow_bar(v);
    light_bar(v);
}

}  // namespace

FilesChoice files_window(FileEntry* first, int count, FileEntry*& chosen) {
    chosen = nullptr;
    if (first == nullptr || count < 1) return FilesChoice::NoWindow;
    const ColourScheme& c = colours();
    FilesView v;
    v.first = first;
    v.count = count;
    v.list_rows = count / kNamesPerRow + (count % kNamesPerRow != 0 ? 1 : 0);
    v.rows = v.list_rows < kMaxNameRows ? v.list_rows : kMaxNameRows;
    v.entry = first;

    const OpenWindow window(
        window_open({.top = 0,
                     .left = 0,
                     .rows = v.rows + 3,
                     .columns = kWindowColumns,
                     .text_foreground = c.setting_prompts,
                     .text_background = c.screen_background,
                     .border_style = 2,
                     .border_foreground = c.box_borders,
                     .border_background = c.screen_background,
                     .top_title = {" FILES ", c.setting_prompts, c.screen_background}}));
    if (!window) return FilesChoice::NoWindow;
    set_cursor(v.rows + 1, 1);
    put_cells(kWindowColumns, kRuleCharacter, c.box_borders, c.screen_background);
    draw_names(v);
    light_bar(v);
    show_details(v);

    FilesChoice choice = FilesChoice::NewFile;
    for (;;) {
        int code = 0;
        if (read_key(code) == 0) {
            if (code == key::kEnter) {
                choice = FilesChoice::Load;
                break;
            }
            if (code == key::kEscape) break;
            continue;
        }
        switch (code) {
            case key::kScanF1: help_show(&kHelpFiles, 1); break;
            case key::kScanUp:
            case key::kScanLeft: move_back(v); break;
            case key::kScanDown:
            case key::kScanRight: move_on(v); break;
            default: continue;
        }
        show_details(v);
    }
    if (choice == FilesChoice::Load) chosen = v.entry;
    return choice;
}
