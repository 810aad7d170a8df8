// The main screen.
//
//   ROWS   WHAT
//   0-3    status panel: CURRENT FILE, SEARCH INDEX, ACROSS, LINES, WIDTH, RECORDS, key hints
//   7-18   record panel: a double-line frame with the thirteen field captions
// Lines are in the Box Borders colour, captions in Setting Prompts, values in Settings, all on
// the Screen Background; the record panel's captions are in Field Names on black.
#include "shell/main_screen.h"

#include <cstdio>

#include "core/colours.h"
#include "core/program_state.h"
#include "core/record_fields.h"
#include "core/status_panel.h"
#include "store/record_panel.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

constexpr int kSingleHorizontal = 0xC4;
constexpr int kSingleVertical = 0xB3;
constexpr int kDoubleHorizontal = 0xCD;
constexpr int kDoubleVertical = 0xBA;

// One border row of the status panel: the corners and junctions at the columns where the
// panel's four sections meet.
void status_border_row(int row, int left, int junction, int right) {
    const ColourScheme& c = colours();
    constexpr int kWidths[4] = {24, 12, 15, 22};
    set_cursor(row, 1);
    put_cell_advance(left, c.box_borders, c.screen_background);
    for (int section = 0; section < 4; ++section) {
        put_cells(kWidths[section], kSingleHorizontal, c.box_borders, c.screen_background);
        int r, col;
        get_cursor(r, col);
        set_cursor(r, col + kWidths[section]);
        put_cell_advance(section == 3 ? right : junction, c.box_borders, c.screen_background);
    }
}

void bar(int column, int row) {
    const ColourScheme& c = colours();
    set_cursor(row, column);
    put_cell(kSingleVertical, c.box_borders, c.screen_background);
}

void draw_status_panel() {
    const ColourScheme& c = colours();
    status_border_row(0, 0xDA, 0xC2, 0xBF);
    status_border_row(3, 0xC0, 0xC1, 0xD9);
    for (int row = 1; row <= 2; ++row) {
        bar(1, row);
        bar(26, row);
        bar(39, row);
        bar(55, row);
        bar(78, row);
    }
    print_at(1, 2, c.setting_prompts, c.screen_background, " CURRENT FILE           ");
    print_at(1, 27, c.setting_prompts, c.screen_background, " ACROSS     ");
    print_at(1, 40, c.setting_prompts, c.screen_background, "   WIDTH       ");
    print_at(1, 56, 15, c.screen_background, " F1 ");
    put_string("- Help ", 7, c.screen_background);
    put_string("Esc ", 15, c.screen_background);
    put_string("- Quit ", 7, c.screen_background);
    print_at(2, 2, c.setting_prompts, c.screen_background, " SEARCH INDEX           ");
    print_at(2, 27, c.setting_prompts, c.screen_background, "  LINES     ");
    print_at(2, 40, c.setting_prompts, c.screen_background, " RECORDS       ");
    print_at(2, 56, 15, c.screen_background, " F2 ");
    put_string("- show test label ", 7, c.screen_background);
}

void draw_record_panel_frame() {
    const ColourScheme& c = colours();
    set_cursor(7, 12);
    put_cell_advance(0xC9, c.box_borders, 0);
    put_cells(56, kDoubleHorizontal, c.box_borders, 0);
    set_cursor(7, 69);
    put_cell(0xBB, c.box_borders, 0);
    for (int i = 0; i < kPanelRows; ++i) {
        set_cursor(kPanelFirstRow + i, 12);
        put_cell_advance(kDoubleVertical, c.box_borders, 0);
        put_cells(kPanelWidth, ' ', c.field_names, 0);
        set_cursor(kPanelFirstRow + i, kPanelLeft + kPanelWidth);
        put_cell(kDoubleVertical, c.box_borders, 0);
    }
    for (const RecordField& f : kRecordFields)
        print_at(f.row, f.caption_column, c.field_names, 0, f.caption);
    set_cursor(18, 12);
    put_cell_advance(0xC8, c.box_borders, 0);
    put_cells(56, kDoubleHorizontal, c.box_borders, 0);
    set_cursor(18, 69);
    put_cell(0xBC, c.box_borders, 0);
}

}  // namespace

void draw_main_screen() {
    paint_screen(colours().screen_foreground, colours().screen_background);
    draw_status_panel();
    draw_record_panel_frame();
}

void main_screen_redraw() {
    draw_main_screen();
    show_lines();
    show_across();
    show_width();
    show_file_name(app().raw_mode ? "RAWMODE" : app().current_file_name);
    if (!app().raw_mode) {
        show_search_index();
        show_record_count();
    }
    show_record_panel();
}
