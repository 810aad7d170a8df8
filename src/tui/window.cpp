// The window stack: rectangles opened over the screen with their background saved, a border and
// centred titles, and a text cursor of their own.
//
// Invariants:
//  1. The stack is a doubly linked list from the top (newest) window through `older` links to
//     the first window opened; the top window's `newer` and the first window's `older` are null.
//  2. Each window's saved background holds outer height x outer width cells: what its outer
//     rectangle covered when it was shown last. A swap exchanges that buffer with the screen.
//  3. Only the top window is printed into, scrolled or addressed by window_goto.
//  4. Text printed in a window never leaves its interior: it is cut at the right edge, and
//     the screen cursor is put back where it was afterwards.
//  5. Closing a window either completes or changes nothing: the one temporary buffer the swaps
//     need is taken before the first swap.
#include "tui/window.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "tui/heap.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

Window* stack_top = nullptr;

constexpr int kFormatBuffer = 150;

// Invariant 1, walked in debug builds after every change to the stack: the top window has no
// newer neighbour and each window's older neighbour points back at it.
[[maybe_unused]] bool stack_links_hold() {
    if (stack_top != nullptr && stack_top->newer != nullptr) return false;
    for (const Window* w = stack_top; w != nullptr; w = w->older)
        if (w->older != nullptr && w->older->newer != w) return false;
    return true;
}

int border(const Window* window) { return window->border_style > 0 ? 1 : 0; }
int interior_rows(const Window* window) { return window->outer_height - 2 * border(window); }
int interior_columns(const Window* window) { return window->outer_width - 2 * border(window); }
int outer_bottom(const Window* window) { return window->top + window->outer_height - 1; }
int outer_right(const Window* window) { return window->left + window->outer_width - 1; }
size_t image_bytes(const Window* window) {
    return static_cast<size_t>(window->outer_height) * window->outer_width * 2;
}

bool in_stack(const Window* window) {
    for (const Window* w = stack_top; w != nullptr; w = w->older)
        if (w == window) return true;
    return false;
}

void remember_cursor(int& row, int& column) {
    row = video_state().cursor >> 8;
    column = video_state().cursor & 0xFF;
}

// Exchanges the window's outer rectangle on the screen with its saved buffer, through a
// temporary buffer of at least image_bytes(window).
void swap_with(Window* window, uint8_t* temporary) {
    const int top = window->top, left = window->left;
    const int bottom = outer_bottom(window), right = outer_right(window);
    save_region(top, left, bottom, right, temporary);
    restore_region(top, left, bottom, right, window->saved_background);
    copy_bytes(static_cast<int>(image_bytes(window)), temporary, window->saved_background);
}

void release(Window* window) {
    heap_free(window->saved_background);
    heap_free(window);
}

// The title on a border row, centred, cut to the window's width so it never leaves the window.
void draw_title(const Window* window, int row, const WindowTitle& title) {
    if (title.text == nullptr || title.text[0] == '\0') return;
    char text[256];
    const size_t room = std::min<size_t>(window->outer_width, sizeof text - 1);
    const size_t length = std::min(std::strlen(title.text), room);
    std::memcpy(text, title.text, length);
    text[length] = '\0';
    const int column = window->left + (window->outer_width - static_cast<int>(length)) / 2;
    set_cursor(row, column);
    put_string(text, title.foreground, title.background);
}

}  // namespace

Window* window_open(const WindowOptions& options) {
    const int top = options.top, left = options.left;
    const int rows = options.rows, columns = options.columns;
    const int border_style = options.border_style;
    int cursor_row, cursor_column;
    remember_cursor(cursor_row, cursor_column);

    const int extra = border_style > 0 ? 2 : 0;
    const int outer_height = rows + extra;
    const int outer_width = columns + extra;
    // A negative size is refused: it would give a negative buffer size.
    if (rows < 0 || columns < 0 || outer_height < 1 || outer_width < 1) return nullptr;

    Window* window = static_cast<Window*>(heap_alloc(sizeof(Window)));
    uint8_t* saved =
        static_cast<uint8_t*>(heap_alloc(static_cast<size_t>(outer_height) * outer_width * 2));
    if (window == nullptr || saved == nullptr) {
        heap_free(window);
        heap_free(saved);
        set_cursor(cursor_row, cursor_column);
        return nullptr;
    }
    new (window) Window{};
    window->top = static_cast<int16_t>(top);
    window->left = static_cast<int16_t>(left);
    window->outer_height = static_cast<int16_t>(outer_height);
    window->outer_width = static_cast<int16_t>(outer_width);
    window->row_limit = static_cast<int16_t>(top + rows);
    window->column_limit = static_cast<int16_t>(left + columns);
    window->text_foreground = static_cast<int16_t>(options.text_foreground);
    window->text_background = static_cast<int16_t>(options.text_background);
    window->border_style = static_cast<int16_t>(border_style);
    window->saved_background = saved;

    window->older = stack_top;
    if (stack_top != nullptr) stack_top->newer = window;
    stack_top = window;
    assert(stack_links_hold());

    const int bottom = outer_bottom(window), right = outer_right(window);
    save_region(top, left, bottom, right, saved);
    scroll_region(0, options.text_foreground, options.text_background, top, left, bottom, right, 0);
    if (extra > 0) {
        draw_box(top, left, bottom, right, options.border_foreground, options.border_background,
                 border_style == 1 ? 0 : 1);
        draw_title(window, top, options.top_title);
        draw_title(window, bottom, options.bottom_title);
    }
    set_cursor(cursor_row, cursor_column);
    return window;
}

int window_close(Window* window) {
    if (window == nullptr || !in_stack(window)) return -1;

    // One temporary buffer, as large as the largest window that is swapped, taken up front.
    size_t largest = 0;
    for (Window* w = window; w != nullptr; w = w->newer)
        largest = std::max(largest, image_bytes(w));
    uint8_t* temporary = static_cast<uint8_t*>(heap_alloc(largest));
    if (temporary == nullptr) return -1;

    // Hide every window above it, from the top down, then the window itself.
    for (Window* w = stack_top; w != window; w = w->older) swap_with(w, temporary);
    swap_with(window, temporary);

    Window* above = window->newer;
    Window* below = window->older;
    if (below != nullptr) below->newer = above;
    if (above != nullptr) above->older = below;
    if (stack_top == window) stack_top = below;
    window->older = window->newer = nullptr;
    assert(stack_links_hold());

    // Show the windows that were above it again, each over the now-restored background.
    for (Window* w = above; w != nullptr; w = w->newer) swap_with(w, temporary);

    heap_free(temporary);
    release(window);
    return 0;
}

int window_goto(int row, int column) {
    Window* window = stack_top;
    if (window == nullptr) return -1;
    const int b = border(window);
    // Negative positions are outside every window.
    if (row < 0 || column < 0) return -1;
    if (row > window->row_limit - b - window->top) return -1;
    if (column > window->column_limit - window->left - b) return -1;
    window->cursor_row = static_cast<int16_t>(row);
    window->cursor_column = static_cast<int16_t>(column);
    set_cursor(window->top + b + row, window->left + b + column);
    return 0;
}

int window_puts(Window* window, const char* text) {
    if (window == nullptr || window != stack_top) return -1;
    int cursor_row, cursor_column;
    remember_cursor(cursor_row, cursor_column);

    const int rows = interior_rows(window);
    const int width = interior_columns(window);
    if (rows < 1 || width < 1) return 0;  // no interior to print in
    window_goto(window->cursor_row, window->cursor_column);
    if (window->cursor_row >= rows) {
        // Scrolling a one-row interior by one line is clearing it (the BIOS scroll of a
        // one-row region takes only zero lines).
        window_scroll(window, rows == 1 ? 0 : 1, 0);
        window_goto(rows - 1, 0);
    }
    const int b = border(window);
    const int row = window->top + b + window->cursor_row;
    for (const char* p = text; *p != '\0' && window->cursor_column < width; ++p) {
        put_cell(static_cast<uint8_t>(*p), window->text_foreground, window->text_background);
        ++window->cursor_column;
        // The cursor moves within the window's row only: a character in the screen's last
        // cell must not scroll the whole screen.
        set_cursor(row, window->left + b + window->cursor_column);
    }
    set_cursor(cursor_row, cursor_column);
    return 0;
}

int window_printf(Window* window, const char* format, ...) {
    if (window == nullptr || window != stack_top) return -1;
    char* buffer = static_cast<char*>(heap_alloc(kFormatBuffer));
    if (buffer == nullptr) return -1;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, kFormatBuffer, format, arguments);
    va_end(arguments);
    window_puts(window, buffer);
    heap_free(buffer);
    return 0;
}

int window_scroll(Window* window, int lines, int direction) {
    if (window == nullptr || window != stack_top) return -1;
    const int b = border(window);
    return scroll_region(lines, window->text_foreground, window->text_background, window->top + b,
                         window->left + b, window->top + window->outer_height - b - 1,
                         window->left + window->outer_width - b - 1, direction);
}

int window_swap(Window* window) {
    if (window == nullptr || !in_stack(window)) return -1;
    uint8_t* temporary = static_cast<uint8_t*>(heap_alloc(image_bytes(window)));
    if (temporary == nullptr) return -1;
    swap_with(window, temporary);
    heap_free(temporary);
    return 0;
}

Window* window_top() { return stack_top; }

void window_discard(Window* window) {
    if (window == nullptr || !in_stack(window)) return;
    if (window->newer != nullptr) window->newer->older = window->older;
    if (window->older != nullptr) window->older->newer = window->newer;
    if (stack_top == window) stack_top = window->older;
    release(window);
    assert(stack_links_hold());
}

void window_stack_reset() {
    while (stack_top != nullptr) {
        Window* older = stack_top->older;
        release(stack_top);
        stack_top = older;
    }
}
