// The memo screen: the frame the editor draws once, and the parts it redraws as the memo in
// the buffer, the current line and the memo count change.
//
//   ROW, COLUMN  CONTENT
//   0, 1         "       To:" and the recipient's first and last name
//   0, 65        "Memos: " and the memo count ("%2d" at column 72)
//   1, 1         the Subject, Date and Line captions; Subject at 12, date at 50, line at 72
//   2 and 23     the text area's frame; rows 3-22 its sides at columns 1 and 79
//   3-22, 3      20 of the 50 memo lines, 75 columns each
//   24, 1        the function-key line
#pragma once

constexpr int kMemoTextTop = 3;      // first screen row of the text area
constexpr int kMemoTextBottom = 22;  // last screen row of the text area
constexpr int kMemoTextLeft = 3;     // first column of a memo line
constexpr int kMemoTextRight = 77;   // last column of a memo line
constexpr int kMemoViewLines = kMemoTextBottom - kMemoTextTop + 1;

// Clears the screen to the screen foreground on the memo background and draws the frame, the
// captions, the recipient and the memo count.
void memo_screen_draw();
// The Subject and the date on row 1, and the 20 lines from `first_line` in the text area.
void memo_show(int first_line);
// One memo line at a screen row of the text area, padded with blanks to column 77.
void memo_show_line(int row, int line);
// The frame's sides on rows 3-22 (a question on the prompt row writes over row 22).
void memo_show_sides();
// The current line + 1 with "%2d" at row 1, column 72.
void memo_show_line_number();
