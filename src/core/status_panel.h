// The value slots of the main screen's status panel (rows 1-2) and the hook that redraws the
// whole main screen. The frame and captions are the shell's; every screen that changes a value
// shown here calls its show_ function, and a full-screen function that painted over the main
// screen calls redraw_main_screen when it ends.
#pragma once

// The 5-character width text of a label width code (" 2.5\"", "  3\" ", ...); a code outside
// 0-4 (a damaged setting) gives blanks, never a read outside the table.
const char* label_width_text(int width_code);

void show_across();  // labels across, one digit at row 1, column 36
void show_width();   // the width text at row 1, column 49
void show_lines();   // lines per label at row 2, column 36: "R4"/"R5" for a rotary card

void show_file_name(const char* name);  // up to 8 characters at row 1, column 16
void show_search_index();               // the active index's name at row 2, column 16
void show_record_count();               // the record count at row 2, columns 50-54

// The whole-screen redraw: the shell installs its main_screen_redraw at start-up; without one
// (a test of one screen) redraw_main_screen does nothing.
using ScreenRedraw = void (*)();
void main_screen_redraw_install(ScreenRedraw redraw);
void redraw_main_screen();
