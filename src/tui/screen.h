// Screen services (clearing, scrolling, save/restore of rectangles, boxes, formatted output,
// cursor shape) and keyboard services (read_key, flush_keys).
#pragma once
#include <cstdint>

int clear_screen();
int paint_screen(int foreground, int background);
int set_video_mode(int mode);
int scroll_region(int lines, int foreground, int background, int top, int left, int bottom,
                  int right, int direction);
int save_region(int top, int left, int bottom, int right, uint8_t* buffer);
int restore_region(int top, int left, int bottom, int right, const uint8_t* buffer);
void draw_box(int top, int left, int bottom, int right, int foreground, int background, int style);
int print_at(int row, int column, int foreground, int background, const char* text);
void screen_printf(int foreground, int background, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int cursor_back();
int set_cursor_shape(int hidden, int start, int end);
void cursor_off();
void cursor_on();
int is_monochrome();

// Waits for a keystroke: 1 with the scan code for an extended key (and for Ctrl+C, code 3),
// 0 with the character otherwise.
int read_key(int& code);
// Drops every key typed so far (the keyboard ring and the type-ahead queue behind it), so a
// question that guards data is answered only by keys typed after it appears.
int flush_keys();
