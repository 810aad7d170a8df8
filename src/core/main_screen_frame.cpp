// The frame of the main screen: the status panel and the record panel's frame.
#include "core/main_screen_frame.h"

#include "core/colours.h"
#include "core/record_fields.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

// Draws the fixed parts of the main screen cell by cell, looking up the colour scheme in each
// call. The border functions take their row from the caller, while the two panel functions place
// everything at fixed positions and call them for their top and bottom edges. No values are drawn
// here, and drawing a panel blanks the places where they stand, so values have to be written after
// it.
constexpr int kSingleHorizontal = 0xC4;
constexpr int kSingleVertical = 0xB3;
constexpr int kDoubleHorizontal = 0xCD;
constexpr int kDoubleVertical = 0xBA;

// The widths of the status panel's four sections, between the bars at columns 1, 26, 39, 55
// and 78.
constexpr int kSectionWidths[4] = {24, 12, 15, 22};

void bar(int column, int row) {
    const ColourScheme& c = colours();
    set_cursor(row, column);
    put_cell(kSingleVertical, c.box_borders, c.screen_background);
}

}  // namespace

void draw_status_border(int row, bool top) {
    const ColourScheme& c = colours();
    // Corners and tees are code page 437 line characters.
    const int left = top ? 0xDA : 0xC0;
    const int junction = top ? 0xC2 : 0xC1;
    const int right = top ? 0xBF : 0xD9;
    set_cursor(row, 1);
    put_cell_advance(left, c.box_borders, c.screen_background);
    for (int section = 0; section < 4; ++section) {
        put_cells(kSectionWidths[section], kSingleHorizontal, c.box_borders, c.screen_background);
        int r, col;
        get_cursor(r, col);
        // put_cells leaves the cursor at the start of its run, so it is moved past the run by
        // hand. The first section starts at column 2, and 2 + 24 puts the tee at 26; the next ones
        // land at 39, 55 and 78, where draw_status_panel sets its bars.
        set_cursor(r, col + kSectionWidths[section]);
        put_cell_advance(section == 3 ? right : junction, c.box_borders, c.screen_background);
    }
}

void draw_record_frame_border(int row, bool top) {
    const ColourScheme& c = colours();
    set_cursor(row, 12);
    put_cell_advance(top ? 0xC9 : 0xC8, c.box_borders, 0);
    put_cells(56, kDoubleHorizontal, c.box_borders, 0);
    set_cursor(row, 69);
    put_cell(top ? 0xBB : 0xBC, c.box_borders, 0);
}

void draw_status_panel() {
    const ColourScheme& c = colours();
    draw_status_border(0, true);
    draw_status_border(3, false);
    for (int row = 1; row <= 2; ++row) {
        bar(1, row);
        bar(26, row);
        bar(39, row);
        bar(55, row);
        bar(78, row);
    }
    // Captions are padded with blanks to the full section width, here 24, which wipes any value
    // shown beside them.
    print_at(1, 2, c.setting_prompts, c.screen_background, " CURRENT FILE           ");
    print_at(1, 27, c.setting_prompts, c.screen_background, " ACROSS     ");
    print_at(1, 40, c.setting_prompts, c.screen_background, "   WIDTH       ");
    print_at(1, 56, 15, c.screen_background, " F1 ");
    // These strings continue where the previous one ended; 4 + 7 + 4 + 7 cells fill the 22 of the
    // last section.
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
    draw_record_frame_border(7, true);
    // The borders stand at rows 7 and 18, so the panel rows must fill 8 to 17 for the frame to
    // close.
    for (int i = 0; i < kPanelRows; ++i) {
        set_cursor(kPanelFirstRow + i, 12);
        put_cell_advance(kDoubleVertical, c.box_borders, 0);
        put_cells(kPanelWidth, ' ', c.field_names, 0);
        set_cursor(kPanelFirstRow + i, kPanelLeft + kPanelWidth);
        put_cell(kDoubleVertical, c.box_borders, 0);
    }
    // Captions come after the blanking of the rows, which would otherwise erase them.
    for (const RecordField& f : kRecordFields)
        print_at(f.row, f.caption_column, c.field_names, 0, f.caption);
    draw_record_frame_border(18, false);
}
