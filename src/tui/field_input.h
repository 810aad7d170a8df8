// The field input engine: all typing in the program goes through it.
#pragma once

// Field kinds.
constexpr int kFieldAny = -1;     // prompt lines, the ad line: codes 1-255
constexpr int kFieldText = 0;     // plain text fields, memo lines: codes 32-127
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
int field_key();
int yes_no_key();

// The commands the key reader hands function keys to. Each takes the key code and returns the
// key the engine then sees (0 for a refused key). The record form and the memo editor fill
// these; a null entry leaves the key unchanged, except the four form commands (F3, F4, F5, F7), which outside a form field
// are refused with a beep.
using KeyCommand = int (*)(int key);
struct FieldCommands {
    KeyCommand help = nullptr;                   // F1
    KeyCommand save = nullptr;                   // F2, Alt+S, Alt+W (memo)
    KeyCommand default_field = nullptr;          // F3, Alt+C: the default record's field
    KeyCommand previous_record_field = nullptr;  // F4, Alt+P: the previous record's field
    KeyCommand zip_form = nullptr;               // F5, Alt+L: US / Canadian Zip switch
    KeyCommand save_record = nullptr;            // F7: save the form
    KeyCommand quit = nullptr;                   // F10, Alt+Q, Alt+X, Escape
    KeyCommand delete_line = nullptr;            // Alt+D, Ctrl+Y (line editing)
    KeyCommand insert_line = nullptr;            // Alt+I, Ctrl+N (line editing)
    // Set by a caller that edits lines of text (the memo editor): only then are Ctrl+Y,
    // Ctrl+N, Alt+D and Alt+I commands; elsewhere they are ordinary keys.
    bool line_editing = false;
};
FieldCommands& field_commands();
