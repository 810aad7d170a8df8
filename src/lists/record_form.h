// The record form: contacts typed in and changed in place in the record panel.
#pragma once

// 1 when the user saved (F7, Ctrl+Enter), 0 when abandoned (Esc).
int record_form();
void edit_record();  // the Edit command (also in raw mode)
void add_records();  // the Add command
