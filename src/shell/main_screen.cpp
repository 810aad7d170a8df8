// The main screen.
//
//   ROWS   WHAT
//   0-3    status panel: CURRENT FILE, SEARCH INDEX, ACROSS, LINES, WIDTH, RECORDS, key hints
//   7-18   record panel: a double-line frame with the thirteen field captions
// Lines are in the Box Borders colour, captions in Setting Prompts, values in Settings, all on
// the Screen Background; the record panel's captions are in Field Names on black. The frame
// is drawn by core (core/main_screen_frame.h), which the Colours screen's model shares.
#include "shell/main_screen.h"

#include "core/colours.h"
#include "core/main_screen_frame.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/record_panel.h"
#include "tui/screen.h"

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
