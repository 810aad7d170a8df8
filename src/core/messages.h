// The message table and the three small dialogues of the shell: the error box, the yes/no
// question on the prompt row and the one-line prompt on the prompt row.
#pragma once
#include <cstddef>

// Codes 0-62: 0 and 57 a single blank, 1-50 the record manager's status texts, 51-62 the
// program's own messages. Every text is at most 50 characters.
constexpr int kMessageCount = 63;

// The table's text for codes 0-62; null for any other code.
const char* message_text(int code);

// The text the error box shows for a code: the table's, or for a code outside it a clear text
// with its number ("RECORD MANAGER STATUS 85" above 62, "UNKNOWN ERROR -1" below 0). Writes at
// most `size` bytes (NUL included) into `out`; returns `out`.
char* error_text(int code, char* out, size_t size);

// Shows the message in the red ERROR box at rows 10-12, waits for any key, removes the box.
// The result is the key that closed it (a character, or the negated scan code of an extended
// key): a long job that goes on after a box lets Escape end it.
int error_box(int code);
// The same box with a text of its own (cut to the box's 50 columns).
int error_box_text(const char* text);

// The box for a failed call on a file: an I/O error (code 2) names the file, as the box has
// room for a DOS name ("I/O ERROR  CLIENTS.PRX"); any other code shows as error_box does.
int error_box_file(int code, const char* file_name);

// The same box with up to eight rows of text of its own, each cut to 50 columns and centred:
// for what one row cannot say (a directory and the reason it cannot be written).
int error_box_lines(const char* const* lines, int count);

// Asks the question at row 22, column 30: 1 for Y, 2 for N, 0 when the answer was left blank.
int ask_yes_no(const char* question);

// Reads up to `width` characters into `buffer` (width + 1 bytes) after the label on row 22.
// start_empty clears the buffer first; Escape gives back what the buffer held at the start.
// Returns the key that ended the line (Enter 13, Escape 27, ...), -1 for a refused argument.
int prompt_line(const char* label, int width, char* buffer, int start_empty);
