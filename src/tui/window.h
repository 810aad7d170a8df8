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

Window* window_open(int top, int left, int rows, int columns, int text_foreground,
                    int text_background, int border_style, int border_foreground,
                    int border_background, const char* top_title, int top_title_foreground,
                    int top_title_background, const char* bottom_title, int bottom_title_foreground,
                    int bottom_title_background);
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
