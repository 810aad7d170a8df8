// The confirmation and notice boxes of the memo screens.
#include "memo/memo_dialogs.h"

#include <cstring>

#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

constexpr int kBoxColumn = 18, kBoxColumns = 46, kDoubleBorder = 2;
constexpr int kConfirmRow = 18;
constexpr int kConfirmText = 15, kConfirmBorder = 14, kConfirmBackground = 1;
constexpr int kAnswerForeground = 14;
constexpr int kNoticeRow = 12;
constexpr int kNoticeText = 15, kNoticeBorder = 14, kNoticeTitle = 10, kNoticeBackground = 0;
constexpr int kAnswerNo = 2;

// Left column, counted inside the box, that centres the text; 46 characters or more start at
// column 0. A 23-character question gets (46 - 23) / 2 = 11.
int centred_column(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    return length < kBoxColumns ? (kBoxColumns - length) / 2 : 0;
}

// A box of one row at `row`, 46 columns wide, in a double border of its own colour.
Window* open_box(int row, int text, int border, int background, WindowTitle title) {
    return window_open({.top = row,
                        .left = kBoxColumn,
                        .rows = 1,
                        .columns = kBoxColumns,
                        .text_foreground = text,
                        .text_background = background,
                        .border_style = kDoubleBorder,
                        .border_foreground = border,
                        .border_background = background,
                        .top_title = title});
}

}  // namespace

int memo_confirm(const char* question) {
    int row = 0, column = 0;
    get_cursor(row, column);
    OpenWindow box(open_box(kConfirmRow, kConfirmText, kConfirmBorder, kConfirmBackground, {}));
    int confirmed = 0;
    if (box) {
        const int at = centred_column(question);
        window_goto(0, at);
        window_puts(box.get(), question);
        const int answer_column = kBoxColumn + 1 + at + static_cast<int>(std::strlen(question));
        MemoCommandsHeld held;
        // Keys typed ahead of the question (a paste running on) must not answer it.
        flush_keys();
        int value = kAnswerNo;
        for (;;) {
            set_cursor(kConfirmRow + 1, answer_column < 79 ? answer_column : 79);
            const int result = yes_no_input(value, 1, kAnswerForeground, kConfirmBackground, 0);
            // 0: a key the reader refused (F1 after its help, a command key with nothing to
            // do); the answer keeps waiting.
            if (result == 0) continue;
            confirmed = result == 1 ? 1 : 0;
            break;
        }
        box.close();
    }
    set_cursor(row, column);
    return confirmed;
}

void memo_notice(const char* message) {
    int row = 0, column = 0;
    get_cursor(row, column);
    cursor_off();
    OpenWindow box(open_box(kNoticeRow, kNoticeText, kNoticeBorder, kNoticeBackground,
                            {" PRESS A KEY ", kNoticeTitle, kNoticeBackground}));
    if (box) {
        window_goto(0, centred_column(message));
        window_puts(box.get(), message);
        int code = 0;
        read_key(code);
        box.close();
    }
    cursor_on();
    set_cursor(row, column);
}
