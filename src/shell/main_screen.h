// The main screen: the status panel (rows 0-3) and the record panel frame (rows 7-18), and the
// value slots of the status panel.
#pragma once

void draw_main_screen();
void show_file_name(const char* name);
void show_search_index();
void show_record_count();
// Redraws the whole main screen with every value: after full-screen functions (Memos, Colors).
void redraw_main_screen();
