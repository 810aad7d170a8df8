// State and ZIP checks after their fields in the record form; they only warn.
#pragma once

// After the State field: warning 60 when the State (in upper case) is not in the state list.
void check_state();
// After the Zip field, with its ending code; the form acts on the code returned. Code 24 (F5)
// switches the Zip to the other form and edits it again; any other code checks the ZIP prefix
// against the State (warning 61) and is returned unchanged. The one-argument form takes the
// form the Zip was edited in from its content; the record form passes the form it edited in,
// so that F5 always switches away from the form on screen.
int check_zip(int code);
int check_zip(int code, bool edited_canadian);

// The state of a ZIP prefix (the first three digits): two letters, or two blanks where none
// is assigned, which is also the answer for a prefix outside 0-999.
const char* zip_prefix_state(int prefix);
// Whether an upper-cased State occurs in the state list (an empty one does).
bool state_is_accepted(const char* upper_state);
