// The three label-format values of the main screen's status panel.
#pragma once

// The 5-character width text of a label width code (" 2.5\"", "  3\" ", ...); a code outside
// 0-4 (a damaged setting) gives blanks, never a read outside the table.
const char* label_width_text(int width_code);

void show_across();  // labels across, one digit at row 1, column 36
void show_width();   // the width text at row 1, column 49
void show_lines();   // lines per label at row 2, column 36: "R4"/"R5" for a rotary card
