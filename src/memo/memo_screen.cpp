// The memo screen: its frame, captions and the memo shown in the text area.
#include "memo/memo_screen.h"

#include <cstdio>
#include <cstring>

#include "core/colours.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "memo/memo_date.h"
#include "memo/memo_record.h"
#include "memo/memo_store.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

constexpr int kLabelColour = 11;   // light cyan captions
constexpr int kNumberColour = 14;  // yellow count and line number
constexpr int kSubjectForeground = 0, kSubjectBackground = 7;
constexpr int kSubjectColumn = 12;
constexpr int kDateColumn = 50;
constexpr int kLineNumberColumn = 72;

constexpr const char* kSubjectCaptions =
    "  Subject:                                 Date:                 Line:      ";
constexpr const char* kKeyLine =
    " F1 - Help   F2 - Save   F3- Clear   F4 - Print   F5 - Old Memos   F10 - Quit  ";

// The text of a slot of a record that may come from a file: never past the slot.
int slot_length(const uint8_t* record, FieldSlot slot) {
    // The result serves as the precision in the "%.*s" formats below, which keeps them from
    // reading on when the terminator is missing.
    return static_cast<int>(strnlen(field_text(record, slot), static_cast<size_t>(slot.size - 1)));
}

// The frame line of the text area: a left corner, 77 double bars and a right corner.
void draw_rule(int row, unsigned char left, unsigned char right) {
    // One corner, 77 bars, one corner and the NUL fill the 80 bytes exactly. Printed from column
    // 1, the rule ends at column 79, in line with the sides.
    char line[80];
    line[0] = static_cast<char>(left);
    std::memset(line + 1, 0xCD, 77);  // ═
    line[78] = static_cast<char>(right);
    line[79] = '\0';
    print_at(row, 1, colours().screen_foreground, colours().memo_background, line);
}

}  // namespace

// Draws only the fixed parts and the two counters. The Subject, the date and the text lines come
// from memo_show, which has to run afterwards because the captions and the cleared screen would
// wipe them out.
void memo_screen_draw() {
    const ColourScheme& c = colours();
    const uint8_t* person = app().working_record;
    paint_screen(c.screen_foreground, c.memo_background);

    print_at(0, 1, kLabelColour, c.memo_background, "       To:");
    // snprintf cuts the joined names at 63 characters, so long fields cannot overrun the array.
    char names[64];
    std::snprintf(names, sizeof names, " %.*s %.*s", slot_length(person, kFirst),
                  field_text(person, kFirst), slot_length(person, kLast),
                  field_text(person, kLast));
    print_at(0, 11, c.screen_foreground, c.memo_background, names);
    // Seven characters from column 65 end at column 71, so the count drawn next at column 72
    // follows directly.
    print_at(0, 65, kLabelColour, c.memo_background, "Memos: ");
    memo_show_count();

    print_at(1, 1, kLabelColour, c.memo_background, kSubjectCaptions);
    draw_rule(2, 0xD5, 0xB8);  // ╒ ╕
    memo_show_sides();
    draw_rule(23, 0xD4, 0xBE);  // ╘ ╛
    print_at(24, 1, c.screen_foreground, c.memo_background, kKeyLine);
    // Comes after the captions, whose trailing blanks cover the number's place on row 1.
    memo_show_line_number();
}

void memo_show_sides() {
    const ColourScheme& c = colours();
    const char side[2] = {static_cast<char>(0xB3), '\0'};  // │
    for (int row = kMemoTextTop; row <= kMemoTextBottom; ++row) {
        print_at(row, 1, c.screen_foreground, c.memo_background, side);
        print_at(row, 79, c.screen_foreground, c.memo_background, side);
    }
}

void memo_show(int first_line) {
    const ColourScheme& c = colours();
    const MemoState& m = memo_state();

    char subject[kMemoSubjectLength + 1];
    // The width pads the Subject to 30 columns, so a shorter one wipes out the longer one shown
    // before it and the coloured field keeps its size. "Budget" is printed as 6 characters and 24
    // blanks.
    std::snprintf(subject, sizeof subject, "%-*.*s", kMemoSubjectLength,
                  slot_length(m.buffer, kMemoSubject), field_text(m.buffer, kMemoSubject));
    print_at(1, kSubjectColumn, kSubjectForeground, kSubjectBackground, subject);

    // A new memo shows the memo clock, one from the list the time it was saved.
    char date[kDateTextSize];
    memo_date_text(m.new_memo == 1 ? m.clock : memo_time(m.buffer), date);
    char shown[16];
    // Takes the six characters at offset 4 and the four at offset 20: "Thu Jan  1 00:00:00 1970"
    // is shown as "Jan  1 1970".
    std::snprintf(shown, sizeof shown, "%.6s %.4s", date + 4, date + 20);
    print_at(1, kDateColumn, c.screen_foreground, c.memo_background, shown);

    // With first_line 30, the rows 3 to 22 show the indexes 30 to 49, the end of the memo. A
    // higher start leaves blank rows at the bottom.
    for (int i = 0; i < kMemoViewLines; ++i) memo_show_line(kMemoTextTop + i, first_line + i);
}

void memo_show_line(int row, int line) {
    const ColourScheme& c = colours();
    char text[kMemoLineLength + 1];
    // An index outside 0 to 49 keeps this empty text, so the row is printed as 75 blanks and
    // whatever stood there is cleared without touching the buffer.
    const char* source = "";
    if (line >= 0 && line < kMemoLineCount) source = memo_line(memo_state().buffer, line);
    std::snprintf(text, sizeof text, "%-*.*s", kMemoLineLength,
                  static_cast<int>(strnlen(source, kMemoLineLength)), source);
    print_at(row, kMemoTextLeft, c.screen_foreground, c.memo_background, text);
}

void memo_show_line_number() {
    char text[16];
    // The index counts from 0 and the display from 1, so 0 to 49 appear as 1 to 50. The fixed
    // width of two matters when moving from 10 to 9, where a blank replaces the old first digit.
    std::snprintf(text, sizeof text, "%2d", memo_state().line + 1);
    print_at(1, kLineNumberColumn, kNumberColour, colours().memo_background, text);
}
