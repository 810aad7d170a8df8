// Screen services (clearing and scrolling through the BIOS, saving and restoring rectangles,
// boxes, formatted output, the cursor's place and shape) and the keyboard services read_key and
// flush_keys.
//
// Invariants:
//  1. Clearing and scrolling go through BIOS video services 06h/07h, never cell by cell.
//  2. Saved rectangles are rows x columns cells, row after row, character then attribute, as in
//     video memory; a full-width rectangle moves in one copy.
//  3. Formatted output is cut at 149 characters; nothing is written past the format buffer.
#include "tui/screen.h"

#include <cstdarg>
#include <cstdio>

#include "platform/machine/keyring.h"
#include "tui/video.h"

namespace {

constexpr int kVideoService = 0x10;
constexpr int kEquipmentService = 0x11;
constexpr int kDosService = 0x21;
constexpr int kDirectConsoleInput = 0x07;
constexpr int kFormatBuffer = 150;

bool graphics_mode() {
    const int mode = video_state().mode;
    return mode == 4 || mode == 5 || mode == 6;
}

// The copy plan of save_region/restore_region: one run for a full-width rectangle, else one run
// per row. `copy` moves `cells` cells between the buffer position and the video offset.
template <typename Copy>
void copy_rectangle(int top, int left, int bottom, int right, Copy copy) {
    const int columns = video_state().columns;
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    if (width < 1 || height < 1) return;
    if (width == columns) {
        copy(height * width, static_cast<uint16_t>((top * columns + left) * 2), 0);
        return;
    }
    for (int row = top; row <= bottom; ++row)
        copy(width, static_cast<uint16_t>((row * columns + left) * 2), (row - top) * width * 2);
}

struct BoxCharacters {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr BoxCharacters kSingleBox = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr BoxCharacters kDoubleBox = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

int current_row() { return video_state().cursor >> 8; }
int current_column() { return video_state().cursor & 0xFF; }

int direct_console_input() {
    RegisterBlock regs;
    regs.ah = kDirectConsoleInput;
    call_interrupt(kDosService, regs, regs);
    return regs.al & 0xFF;
}

}  // namespace

int clear_screen() {
    RegisterBlock regs;
    regs.ah = 0x06;
    regs.al = 0;
    regs.bh = 0x07;
    regs.dh = 24;
    // The column count itself as the right edge: the BIOS keeps the rectangle on the screen.
    regs.dl = video_state().columns & 0xFF;
    call_interrupt(kVideoService, regs, regs);
    set_cursor(0, 0);
    return 0;
}

int paint_screen(int foreground, int background) {
    if (graphics_mode()) {
        set_video_mode(video_state().mode);
    } else {
        RegisterBlock regs;
        regs.ah = 0x06;
        regs.al = 0;
        regs.bh = service_attribute(foreground, background);
        regs.dh = 24;
        regs.dl = (video_state().columns - 1) & 0xFF;
        call_interrupt(kVideoService, regs, regs);
    }
    set_cursor(0, 0);
    return 0;
}

int set_video_mode(int mode) {
    RegisterBlock regs;
    regs.ah = 0x00;
    regs.al = mode & 0xFF;
    int status = call_interrupt(kVideoService, regs, regs);
    video_refresh();
    return status;
}

int scroll_region(int lines, int foreground, int background, int top, int left, int bottom,
                  int right, int direction) {
    const int columns = video_state().columns;
    if (left > columns || right > columns) return -1;
    if (bottom - top + 1 < lines) return -1;
    if (lines < 0) return -1;
    if (top < 0 || left < 0 || right < 0 || bottom < 0) return -1;
    if (left > 79 || bottom > 24) return -1;
    if (bottom < top || right < left) return -1;
    if (top == bottom && lines != 0) return -1;

    RegisterBlock regs;
    regs.ah = direction == 0 ? 0x06 : 0x07;
    regs.al = static_cast<uint16_t>(lines);
    regs.bh = service_attribute(foreground, background);
    regs.ch = static_cast<uint16_t>(top);
    regs.cl = static_cast<uint16_t>(left);
    regs.dh = static_cast<uint16_t>(bottom);
    regs.dl = static_cast<uint16_t>(right);
    call_interrupt(kVideoService, regs, regs);
    return 0;
}

int save_region(int top, int left, int bottom, int right, uint8_t* buffer) {
    if (graphics_mode()) return -1;
    copy_rectangle(top, left, bottom, right, [buffer](int cells, uint16_t offset, int at) {
        get_screen_cells(cells, offset, buffer + at);
    });
    return 0;
}

int restore_region(int top, int left, int bottom, int right, const uint8_t* buffer) {
    if (graphics_mode()) return -1;
    copy_rectangle(top, left, bottom, right, [buffer](int cells, uint16_t offset, int at) {
        put_screen_cells(cells, offset, buffer + at);
    });
    return 0;
}

void draw_box(int top, int left, int bottom, int right, int foreground, int background, int style) {
    const BoxCharacters& box = style == 0 ? kSingleBox : kDoubleBox;
    const int row = current_row();
    const int column = current_column();

    set_cursor(top, left);
    put_cells(1, box.top_left, foreground, background);
    set_cursor(top, left + 1);
    put_cells(right - left - 1, box.horizontal, foreground, background);
    set_cursor(top, right);
    put_cells(1, box.top_right, foreground, background);
    for (int side = top + 1; side < bottom; ++side) {
        set_cursor(side, left);
        put_cells(1, box.vertical, foreground, background);
        set_cursor(side, right);
        put_cells(1, box.vertical, foreground, background);
    }
    set_cursor(bottom, left);
    put_cells(1, box.bottom_left, foreground, background);
    set_cursor(bottom, left + 1);
    put_cells(right - left - 1, box.horizontal, foreground, background);
    set_cursor(bottom, right);
    put_cells(1, box.bottom_right, foreground, background);

    set_cursor(row, column);
}

int print_at(int row, int column, int foreground, int background, const char* text) {
    set_cursor(row, column);
    put_string(text, foreground, background);
    return 0;
}

void screen_printf(int foreground, int background, const char* format, ...) {
    char buffer[kFormatBuffer];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    put_string(buffer, foreground, background);
}

int cursor_back() {
    const int column = current_column();
    if (column == 0) return -1;
    set_cursor(current_row(), column - 1);
    return 0;
}

int set_cursor_shape(int hidden, int start, int end) {
    if (start < 0 || start > 13 || end < 0 || end > 13) return -1;
    RegisterBlock regs;
    regs.ah = 0x01;
    // A start line below the character cell (10h added) shows no cursor.
    regs.ch = static_cast<uint16_t>(hidden ? start + 0x10 : start);
    regs.cl = static_cast<uint16_t>(end);
    call_interrupt(kVideoService, regs, regs);
    return 0;
}

void cursor_off() { set_cursor_shape(1, 0, 0); }

void cursor_on() {
    if (is_monochrome()) set_cursor_shape(0, 11, 12);
    else set_cursor_shape(0, 6, 7);
}

int is_monochrome() {
    RegisterBlock regs;
    call_interrupt(kEquipmentService, regs, regs);
    return (regs.al & 0x30) == 0x30 ? 1 : 0;
}

int read_key(int& code) {
    const int character = direct_console_input();
    if (character == 0) {
        code = direct_console_input();
        return 1;
    }
    if (character == 3) {
        code = 3;
        return 1;
    }
    code = character;
    return 0;
}

int flush_keys() {
    // Every key typed so far goes: the ring's, the type-ahead queue's behind it and what the
    // terminal has received and not yet typed in, so none of them answers what comes next.
    machine::keyboard_drop_waiting();
    return 0;
}
