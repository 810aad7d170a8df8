// The message table, the error box, the yes/no question and the one-line prompt.
//
// Invariants:
//  1. The table has exactly 63 entries and none is null: codes 0 and 57 are one blank.
//  2. The error box always shows a text and always waits for a key: a code outside the table
//     shows its number, and when no window can be opened the same box is drawn over a save
//     buffer of its own.
//  3. Row 22 is the prompt row: both questions clean up the cells they wrote.
//  4. The error box and the yes/no question drop the keys typed ahead of them: only a key typed
//     after they appear answers them.
#include "core/messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/colours.h"
#include "tui/field_input.h"
#include "tui/screen.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

constexpr const char* kMessages[kMessageCount] = {
    /*  0 */ " ",
    /*  1 */ "INVALID OPERATION",
    /*  2 */ "I/O ERROR",
    /*  3 */ "NO OPEN",
    /*  4 */ "KEY NOT FOUND",
    /*  5 */ "DUPLICATES ERROR",
    /*  6 */ "INVALID KEY NUMBER",
    /*  7 */ "DIFFERENT KEY NUMBER",
    /*  8 */ "INVALID POSITIONING",
    /*  9 */ "END OF FILE",
    /* 10 */ "MODIFIABLE ERROR",
    /* 11 */ "INVALID FILE NAME",
    /* 12 */ "FILE NOT FOUND",
    /* 13 */ "EXTENSION ERROR",
    /* 14 */ "PREOPEN ERROR",
    /* 15 */ "PREIMAGE ERROR",
    /* 16 */ "EXPANSION ERROR",
    /* 17 */ "CLOSE ERROR",
    /* 18 */ "DISK FULL",
    /* 19 */ "UNRECOVERABLE ERROR",
    /* 20 */ "RECORD MANAGER INACTIVE",
    /* 21 */ "KEY BUFFER TOO SHORT",
    /* 22 */ "RECORD BUFFER TOO SHORT",
    /* 23 */ "POSITION BLOCK NOT 128 BYTES",
    /* 24 */ "PAGE SIZE ERROR",
    /* 25 */ "CREATION ERROR",
    /* 26 */ "NUMBER OF KEYS ERROR",
    /* 27 */ "KEY POSITION EXCEEDS RECORD",
    /* 28 */ "RECORD LENGTH GREATER THAN PAGE SIZE",
    /* 29 */ "KEY LENGTH ERROR",
    /* 30 */ "NOT BTRV FILE",
    /* 31 */ "ONLY ONE EXTENTION ALLOWED",
    /* 32 */ "EXTEND I/O ERROR",
    /* 33 */ "EXTEND DRIVE ERROR",
    /* 34 */ "EXTEND NAME INVALID",
    /* 35 */ "DIRECTORY ERROR",
    /* 36 */ "TRANSACTION ERROR",
    /* 37 */ "CAN NOT NEST TRANSACTIONS",
    /* 38 */ "TRANSACTION CONTROL FILE",
    /* 39 */ "END TRANSACTION WITHOUT BEGIN",
    /* 40 */ "EXCEED MAX TRANSACTION FILES",
    /* 41 */ "TRANSACTION IN PROGRESS CAN NOT CLOSE FILE",
    /* 42 */ "INCOMLETE ACCELERATED ACCESS",
    /* 43 */ "INVALID DATA RECORD ADDRESS",
    /* 44 */ "NULL KEY PATH",
    /* 45 */ "INCONSISTENT KEY FLAGS",
    /* 46 */ "ACCESS DENIED",
    /* 47 */ "MAX FILES OPENED",
    /* 48 */ "INVALID ALTERNATE SEQUENCE",
    /* 49 */ "KEY TYPE ERROR",
    /* 50 */ "THIS COMMAND FOR DATA BASE MODE ONLY",
    /* 51 */ "Couldn't open export file",
    /* 52 */ "Only one state, zip choice allowed",
    /* 53 */ "No data in mailing list file to output",
    /* 54 */ "Couldn't open import file",
    /* 55 */ "Printer Error.  Please correct.",
    /* 56 */ "Couldn't open configuation file.",
    /* 57 */ " ",
    /* 58 */ "File deleted since no records were added.",
    /* 59 */ "Existing file. Please select off file list.",
    /* 60 */ "Warning.  Not a valid state abbreviation.",
    /* 61 */ "Warning.  Zip code does not match state.",
    /* 62 */ "Error in Configuration.  Using Defaults.",
};

// The error box: rows 10-12, columns 15-66, one text row of 50 columns.
constexpr int kBoxTop = 10, kBoxLeft = 15, kBoxColumns = 50;
constexpr int kBoxBottom = kBoxTop + 2, kBoxRight = kBoxLeft + kBoxColumns + 1;
constexpr int kBoxText = 4, kBoxBackground = 7;       // red on grey
constexpr int kTitleText = 15, kTitleBackground = 4;  // bright white on red
constexpr const char* kBoxTitle = " ERROR ";

constexpr int kPromptRow = 22;
constexpr int kBoxLinesMax = 8;  // rows 11-18: the box stays clear of the prompt row

int text_column(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    return length >= kBoxColumns ? 0 : (kBoxColumns - length) / 2;
}

// The error box's window, `rows` lines of text inside its double border.
Window* open_error_window(int rows) {
    return window_open({.top = kBoxTop,
                        .left = kBoxLeft,
                        .rows = rows,
                        .columns = kBoxColumns,
                        .text_foreground = kBoxText,
                        .text_background = kBoxBackground,
                        .border_style = 2,
                        .border_foreground = kBoxText,
                        .border_background = kBoxBackground,
                        .top_title = {kBoxTitle, kTitleText, kTitleBackground}});
}

// The same box without the window stack, over a save buffer on the stack: used when the heap
// cannot give a window. The text fits the row.
int error_box_unwindowed(const char* text) {
    uint8_t saved[(kBoxBottom - kBoxTop + 1) * (kBoxRight - kBoxLeft + 1) * 2];
    save_region(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, saved);
    scroll_region(0, kBoxText, kBoxBackground, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, 0);
    draw_box(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, kBoxText, kBoxBackground, 2);
    const int title_length = static_cast<int>(std::strlen(kBoxTitle));
    print_at(kBoxTop, kBoxLeft + (kBoxColumns + 2 - title_length) / 2, kTitleText, kTitleBackground,
             kBoxTitle);
    print_at(kBoxTop + 1, kBoxLeft + 1 + text_column(text), kBoxText, kBoxBackground, text);
    flush_keys();
    int code = 0;
    const int extended = read_key(code);
    restore_region(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, saved);
    return extended ? -code : code;
}

}  // namespace

const char* message_text(int code) {
    if (code < 0 || code >= kMessageCount) return nullptr;
    return kMessages[code];
}

char* error_text(int code, char* out, size_t size) {
    if (!out || size == 0) return out;
    if (const char* text = message_text(code)) std::snprintf(out, size, "%s", text);
    else if (code > 0) std::snprintf(out, size, "RECORD MANAGER STATUS %d", code);
    else std::snprintf(out, size, "UNKNOWN ERROR %d", code);
    return out;
}

int error_box(int code) {
    char text[kBoxColumns + 1];
    return error_box_text(error_text(code, text, sizeof text));
}

int error_box_file(int code, const char* file_name) {
    constexpr int kIoError = 2;
    if (code != kIoError || !file_name || !*file_name) return error_box(code);
    char text[kBoxColumns + 1];
    std::snprintf(text, sizeof text, "%s  %s", message_text(code), file_name);
    return error_box_text(text);
}

int error_box_text(const char* message) {
    char text[kBoxColumns + 1];
    std::snprintf(text, sizeof text, "%s", message ? message : "");
    const OpenWindow box(open_error_window(1));
    if (!box) return error_box_unwindowed(text);
    window_goto(0, text_column(text));
    // Without memory for the format buffer the text still goes in, unformatted.
    if (window_printf(box.get(), "%s", text) != 0) window_puts(box.get(), text);
    // The box is seen before it goes: keys typed ahead of it do not dismiss it.
    flush_keys();
    int key = 0;
    const int extended = read_key(key);
    return extended ? -key : key;
}

int error_box_lines(const char* const* lines, int count) {
    if (!lines || count <= 0) return error_box_text("");
    count = std::min(count, kBoxLinesMax);
    const OpenWindow box(open_error_window(count));
    if (!box) return error_box_unwindowed(lines[0] ? lines[0] : "");
    for (int row = 0; row < count; ++row) {
        char text[kBoxColumns + 1];
        std::snprintf(text, sizeof text, "%s", lines[row] ? lines[row] : "");
        window_goto(row, text_column(text));
        if (window_printf(box.get(), "%s", text) != 0) window_puts(box.get(), text);
    }
    flush_keys();
    int key = 0;
    const int extended = read_key(key);
    return extended ? -key : key;
}

int ask_yes_no(const char* question) {
    if (!question) question = "";
    const ColourScheme& c = colours();
    print_at(kPromptRow, 30, c.screen_foreground, c.screen_background, question);
    // Only a key typed after the question appears answers it: a paste or fast typing that
    // runs into it never does.
    flush_keys();
    int value = 0;
    const int result = yes_no_input(value, 1, c.settings, c.screen_background, 0);
    // Question and answer go; the row ends at column 79.
    char blanks[51];
    size_t count = std::strlen(question) + 2;
    if (count > sizeof blanks - 1) count = sizeof blanks - 1;
    std::memset(blanks, ' ', count);
    blanks[count] = '\0';
    print_at(kPromptRow, 30, c.screen_foreground, c.screen_background, blanks);
    return result == 1 || result == 2 ? result : 0;
}

int prompt_line(const char* label, int width, char* buffer, int start_empty) {
    if (!label) label = "";
    if (!buffer || width < 0) return -1;
    const ColourScheme& c = colours();
    const int label_length = static_cast<int>(std::strlen(label));
    // The field stays on the prompt row: it may not run past column 79.
    const int room = 80 - (label_length + 10);
    const int cells = width < room ? width : (room > 0 ? room : 0);
    if (start_empty) std::memset(buffer, 0, static_cast<size_t>(width) + 1);
    set_cursor(kPromptRow, label_length + 10);
    if (cells > 0) put_cells(cells, ' ', 1, 7);
    print_at(kPromptRow, 10, c.screen_foreground, c.screen_background, label);
    cursor_on();
    const int ended_by = field_input(cells, buffer,
                                     {.start_empty = start_empty != 0,
                                      .beep = false,
                                      .end_when_full = false,
                                      .extra_key = 13,
                                      .kind = kFieldAny});
    cursor_off();
    char blanks[71];
    std::memset(blanks, ' ', 70);
    blanks[70] = '\0';
    print_at(kPromptRow, 10, c.screen_foreground, c.screen_background, blanks);
    return ended_by;
}
