// The field input engine: all typing in the program goes through it.
#pragma once

// Field kinds.
constexpr int kFieldAny = -1;     // prompt lines, the ad line: codes 1-255
constexpr int kFieldText = 0;     // plain text fields, memo lines: codes 32-255
constexpr int kFieldPicture = 1;  // picture fields of the forms
constexpr int kFieldNumber = 2;   // numbers (number_input)

// How field_input edits its field. The defaults are a form's text field: it starts from the
// text, beeps at a refused key and ends when its last cell is typed.
struct FieldOptions {
    bool start_empty = false;       // the text is cleared first
    bool beep = true;               // a refused key beeps
    bool end_when_full = true;      // typing the last cell ends the input
    bool upper_case = false;        // letters are typed as capitals
    int extra_key = 0;              // one more key that ends the input (0: none)
    int kind = kFieldText;          // kFieldAny, kFieldText, kFieldPicture, kFieldNumber
    const char* picture = nullptr;  // picture kinds: the picture (null: every position is X)
};

// Edits text (at most `length` characters and its NUL) in the `length` cells from the cursor;
// the key that ended the input.
int field_input(int length, char* text, const FieldOptions& options = {});
int number_input(int length, int& value, int start_empty, int beep, int extra_key,
                 int end_when_full);
int yes_no_input(int& value, int beep, int foreground, int background, int extra_key);
int picture_print(const char* picture, int foreground, int background, const char* format,
                  const char* value);
// One keystroke as a field-input code, F1 and the command keys handed to the help command and to
// the screen's commands (tui/screen_keys.h); yes_no_key for a Y/N answer.
int field_key();
int yes_no_key();
