// The memo editor: its loop, the edit pass over the Subject and the 50 lines, paging, word
// wrap, and the commands the field input hands it.
#include "memo/memo_editor.h"

#include <cstring>
#include <exception>

#include "core/colours.h"
#include "core/help_texts.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "memo/memo_dialogs.h"
#include "memo/memo_list_window.h"
#include "memo/memo_print.h"
#include "memo/memo_record.h"
#include "memo/memo_screen.h"
#include "memo/memo_store.h"
#include "platform/host/calendar.h"
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/strings.h"
#include "tui/video.h"

namespace {

constexpr int kLastLine = kMemoLineCount - 1;
constexpr int kPageStep = kMemoViewLines;                  // PgUp and PgDn: 20 lines
constexpr int kLastTop = kMemoLineCount - kMemoViewLines;  // 30: lines 31-50 shown
constexpr int kWrapColumns = 15;  // a last word standing in the last 15 columns is carried
constexpr int kScrollUp = 0, kScrollDown = 1;
constexpr int kSubjectRow = 1, kSubjectColumn = 12;

MemoState& memo() { return memo_state(); }

int top_line() { return memo().line - (memo().row - kMemoTextTop); }

// Scrolls the text area's rows from..22 by one line; a one-row area is only cleared (the line
// written there afterwards fills it).
void scroll_text(int from_row, int direction) {
    const ColourScheme& c = colours();
    const int lines = from_row < kMemoTextBottom ? 1 : 0;
    scroll_region(lines, c.screen_foreground, c.memo_background, from_row, kMemoTextLeft,
                  kMemoTextBottom, kMemoTextRight, direction);
}

// --- moving through the lines -------------------------------------------------------------

void next_line() {
    MemoState& m = memo();
    ++m.line;
    if (m.row == kMemoTextBottom) {
        scroll_text(kMemoTextTop, kScrollUp);
        memo_show_line(kMemoTextBottom, m.line);
    } else {
        ++m.row;
    }
}

void previous_line() {
    MemoState& m = memo();
    if (m.row == kMemoTextTop) {
        scroll_text(kMemoTextTop, kScrollDown);
        memo_show_line(kMemoTextTop, m.line - 1);
    } else {
        --m.row;
    }
    --m.line;
}

void page_down() {
    MemoState& m = memo();
    if (m.line >= kLastLine) return;
    if (m.line == 0) {
        // To the bottom of the first page; the page stays.
        m.line = kPageStep - 1;
        m.row = kMemoTextBottom;
    } else if (m.line + kPageStep >= kLastLine) {
        memo_show(kLastTop);
        m.line = kLastLine;
        m.row = kMemoTextBottom;
    } else if (m.line + kPageStep > kLastTop) {
        memo_show(kLastTop);
        m.line += kPageStep;
        m.row = m.line - kLastTop + kMemoTextTop;
    } else {
        const int top = top_line();
        for (int i = 1; i <= kPageStep; ++i) {
            scroll_text(kMemoTextTop, kScrollUp);
            memo_show_line(kMemoTextBottom, top + kMemoViewLines - 1 + i);
        }
        m.line += kPageStep;
    }
}

void page_up() {
    MemoState& m = memo();
    if (m.line < kPageStep) {
        memo_show(0);
        m.line = 0;
        m.row = kMemoTextTop;
    } else if (m.line < 2 * kPageStep - 1) {
        memo_show(0);
        m.line -= kPageStep;
        m.row = m.line + kMemoTextTop;
    } else {
        const int top = top_line();
        for (int i = 1; i <= kPageStep; ++i) {
            scroll_text(kMemoTextTop, kScrollDown);
            memo_show_line(kMemoTextTop, top - i);
        }
        m.line -= kPageStep;
    }
}

// The carried word becomes the next keys read, in front of any typed after it (a paste goes
// on behind the word), so the field input on the new line types it again and its cursor
// ends right after it.
void retype_word(const char* word) { stuff_keys(word); }

// After the last column of the line above was typed and the cursor came to this empty line:
// a last word of at most 14 characters standing in the last 15 columns moves down.
void word_wrap() {
    MemoState& m = memo();
    char* above = memo_line(m.buffer, m.line - 1);
    char* here = memo_line(m.buffer, m.line);
    const char* blank = std::strrchr(above, ' ');
    if (blank == nullptr) return;
    const int k = static_cast<int>(blank - above);
    if (kMemoLineLength - k > kWrapColumns) return;
    copy_bounded(blank + 1, here, kMemoLineLength, kMemoLineSize);
    above[k] = '\0';
    const ColourScheme& c = colours();
    set_cursor(m.row - 1, kMemoTextLeft + k);
    put_cells(kMemoTextRight - (kMemoTextLeft + k) + 1, ' ', c.screen_foreground,
              c.memo_background);
    retype_word(here);
}

// --- the commands ---------------------------------------------------------------------------

// The cursor a command finds, put back when it is done.
class CursorKept {
public:
    CursorKept() { get_cursor(row_, column_); }
    ~CursorKept() { set_cursor(row_, column_); }
    CursorKept(const CursorKept&) = delete;
    CursorKept& operator=(const CursorKept&) = delete;

private:
    int row_ = 0, column_ = 0;
};

int save_command(int) {
    CursorKept cursor;
    if (!memo_confirm(" Save Current Memo ? : ")) return 0;
    MemoState& m = memo();
    if (m.count >= kMemoLimit && m.new_memo == 1) {
        // The limit refuses a new memo: the text stays and the editing goes on.
        memo_notice("Maximum number of Memos has been reached.");
        return 0;
    }
    m.save_request = 1;
    return key::kPassEnd;
}

int clear_command(int) {
    CursorKept cursor;
    if (!memo_confirm(" Clear contents of this memo ? : ")) return 0;
    MemoState& m = memo();
    m.new_memo = 1;
    m.save_request = 0;
    m.keep_text = 0;
    m.selected = nullptr;
    return key::kPassEnd;
}

int print_command(int) {
    {
        CursorKept cursor;
        MemoCommandsHeld held;
        memo_print();
        // The printer's question writes over the prompt row, the text area's last row.
        memo_show(top_line());
        memo_show_sides();
    }
    cursor_on();
    return key::kHome;
}

int old_memos_command(int) {
    MemoState& m = memo();
    if (m.count <= 0 || m.head == nullptr) return 0;  // nothing to list: the memo stays
    {
        CursorKept cursor;
        // Enter loads the picked memo; Escape, D and d go back to the memo being edited.
        m.keep_text = memo_list_window() == key::kEnter ? 0 : 1;
    }
    m.save_request = 0;
    return key::kPassEnd;
}

int quit_command(int key) {
    {
        CursorKept cursor;
        if (!memo_confirm(" Quit ? : ")) return key == key::kEscape ? key : 0;
    }
    MemoState& m = memo();
    m.go_on = 0;
    m.save_request = 0;
    return key::kPassEnd;
}

int insert_line_command(int) {
    MemoState& m = memo();
    // Line editing works on the line being typed; in the Subject it does nothing.
    if (m.on_line == 0) return 0;
    // Line 50 would be pushed out of the memo: refused while it holds text.
    if (memo_line(m.buffer, kLastLine)[0] != '\0') {
        error_beep();
        return 0;
    }
    for (int line = kLastLine - 1; line >= m.line; --line)
        std::memcpy(memo_line(m.buffer, line + 1), memo_line(m.buffer, line), kMemoLineSize);
    std::memset(memo_line(m.buffer, m.line), 0, kMemoLineSize);
    scroll_text(m.row, kScrollDown);
    memo_show_line(m.row, m.line);
    set_cursor(m.row, kMemoTextLeft);
    return key::kPositionReset;
}

int delete_line_command(int) {
    MemoState& m = memo();
    if (m.on_line == 0) return 0;
    for (int line = m.line; line < kLastLine; ++line)
        std::memcpy(memo_line(m.buffer, line), memo_line(m.buffer, line + 1), kMemoLineSize);
    std::memset(memo_line(m.buffer, kLastLine), 0, kMemoLineSize);
    scroll_text(m.row, kScrollUp);
    memo_show_line(kMemoTextBottom, top_line() + kMemoViewLines - 1);
    set_cursor(m.row, kMemoTextLeft);
    return key::kPositionReset;
}

int no_command(int) { return 0; }

// The editor's command keys, installed with the MEMOS help for the time it runs. F7 is taken
// and does nothing: it saves only in the record form.
constexpr CommandKey kMemoKeys[] = {
    {key::kF2, save_command},
    {key::kF3, clear_command},
    {key::kF4, print_command},
    {key::kF5, old_memos_command},
    {key::kF7, no_command},
    {key::kF10, quit_command},
    {key::kCtrlY, delete_line_command},
    {key::kCtrlN, insert_line_command},
};

// The memo file and the memo list for the editor's time: given back when it ends, and when a
// run ends inside it (then without a word, as the screen is gone).
class MemoVisit {
public:
    MemoVisit() { memo_file_open(); }
    ~MemoVisit() {
        if (std::uncaught_exceptions() > 0) memo_file_release();
        else memo_file_close();
        memo_list_free();
    }
    MemoVisit(const MemoVisit&) = delete;
    MemoVisit& operator=(const MemoVisit&) = delete;
};

// --- the edit pass --------------------------------------------------------------------------

int edit_subject() {
    set_cursor(kSubjectRow, kSubjectColumn);
    return field_input(kMemoSubjectLength, field_text(memo().buffer, kMemoSubject),
                       {.extra_key = key::kPassEnd});
}

// Acts on the code that ended a line's input; false when the pass ends (the Subject, reached
// with Up from line 1, ended with the pass-end code).
bool act_on_line_code(int code) {
    MemoState& m = memo();
    if (code == key::kEnter || code == key::kDown) {
        if (m.line < kLastLine) next_line();
    } else if (code == key::kPgDn) {
        page_down();
    } else if (code == key::kPgUp) {
        page_up();
    } else if (code == key::kShiftTab) {
        if (m.line > 0) previous_line();
        else if (edit_subject() == key::kPassEnd) return false;
    } else if (code > 0 && code <= 255) {
        // The last column typed (a printable character), Ctrl+Enter, or Escape after a
        // declined quit. Only a full line carries its last word down.
        if (m.line < kLastLine) {
            next_line();
            if (code >= 32 && memo_line(m.buffer, m.line)[0] == '\0') word_wrap();
        }
    }
    return true;
}

void save_memo() {
    MemoState& m = memo();
    m.clock = machine::calendar_now();
    memo_set_time(m.buffer, m.clock);
    if (memo_write() != 1) {
        // Refused: the list, the count and the typed memo stay as they were.
        m.keep_text = 1;
        return;
    }
    m.selected = nullptr;
    m.new_memo = 1;
}

}  // namespace

int memo_edit_pass() {
    MemoState& m = memo();
    const uint8_t* person = app().working_record;
    std::memcpy(m.buffer + kMemoTo.offset, person + kLast.offset, kMemoTo.size);
    m.buffer[kMemoTo.offset + kMemoTo.size - 1] = 0;
    m.line = 0;
    m.row = kMemoTextTop;

    if (edit_subject() != key::kPassEnd) {
        for (;;) {
            memo_show_line_number();
            set_cursor(m.row, kMemoTextLeft);
            m.on_line = 1;
            const int code = field_input(kMemoLineLength, memo_line(m.buffer, m.line),
                                         {.extra_key = key::kPassEnd});
            m.on_line = 0;
            if (code == key::kPassEnd || !act_on_line_code(code)) break;
        }
    }
    if (m.save_request == 1) {
        m.save_request = 0;
        save_memo();
    }
    return m.go_on;
}

int memo_editor() {
    const ScreenKeys keys(kMemoKeys, &kHelpMemos);
    memo_state_reset();
    MemoState& m = memo();
    MemoVisit visit;
    m.clock = machine::calendar_now();
    const int built = memo_list_build();
    memo_screen_draw();
    if (built == -1) return 1;
    do {
        if (m.new_memo == 1 && m.keep_text == 0) std::memset(m.buffer, 0, kMemoRecordLength);
        m.keep_text = 0;
        m.line = 0;
        m.row = kMemoTextTop;
        memo_show(0);
        memo_show_line_number();
    } while (memo_edit_pass() != 0);
    return 1;
}
