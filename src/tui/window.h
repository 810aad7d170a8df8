// The window stack: rectangles opened over the screen with their background saved.
#pragma once
#include <cstdint>
#include <exception>

struct Window {
    int16_t top = 0, left = 0;
    int16_t outer_height = 0, outer_width = 0;
    int16_t text_foreground = 0, text_background = 0;
    int16_t border_style = 0;  // 0 none, 1 single, 2 double
    int16_t cursor_row = 0, cursor_column = 0;
    int16_t row_limit = 0, column_limit = 0;
    uint8_t* saved_background = nullptr;
    Window* newer = nullptr;
    Window* older = nullptr;
};

// A title on a border row, centred and cut to the window's width.
struct WindowTitle {
    const char* text = nullptr;  // null or empty: no title
    int foreground = 0, background = 0;
};

// What window_open draws: the inside (rows x columns at top, left; the border, when there is
// one, goes round it), its colours, the border and its titles.
struct WindowOptions {
    int top = 0, left = 0;
    int rows = 0, columns = 0;
    int text_foreground = 0, text_background = 0;
    int border_style = 0;  // 0 none, 1 single, 2 double
    int border_foreground = 0, border_background = 0;
    WindowTitle top_title = {};
    WindowTitle bottom_title = {};
};

// Saves what lies under the window, clears it and draws its border and titles; null when the
// heap has no room or the size is negative.
Window* window_open(const WindowOptions& options);
int window_close(Window* window);
int window_goto(int row, int column);
int window_puts(Window* window, const char* text);
int window_printf(Window* window, const char* format, ...) __attribute__((format(printf, 2, 3)));
int window_scroll(Window* window, int lines, int direction);
int window_swap(Window* window);

// The top (newest) window, null when none is open.
Window* window_top();
// Frees every open window without touching the screen (a fresh state for tests).
void window_stack_reset();

// Takes the window off the stack and frees it without touching the screen: what a run that
// ends does with the windows it leaves (the screen stays as the user last saw it).
void window_discard(Window* window);

// The window a frame opened (null when memory ran out), closed when the frame ends; when a run
// that ends unwinds through the frame it is discarded instead. Every window that stays open
// while keys are read is held by one of these.
class OpenWindow {
public:
    explicit OpenWindow(Window* window) : window_(window) {}
    ~OpenWindow() {
        if (window_ == nullptr) return;
        if (std::uncaught_exceptions() > 0) window_discard(window_);
        else window_close(window_);
    }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    Window* get() const { return window_; }
    explicit operator bool() const { return window_ != nullptr; }
    // Closes the window now rather than at the end of the frame.
    void close() {
        if (window_ != nullptr) window_close(window_);
        window_ = nullptr;
    }

private:
    Window* window_;
};
