// The key reader of the field input engine: field_key and yes_no_key.
//
// Both wait for one keystroke and turn it into a field-input key code (characters as
// themselves, extended keys as the negated scan code). The function keys, and in field_key a few
// Alt and Control aliases, are handed to the command hooks of field_commands(), which the record
// form and the memo editor fill; a hook returns the key the engine then sees.
//
// Invariants:
//  1. A key the reader refuses comes back as 0, after error_beep.
//  2. A null hook leaves its key unchanged, except F3/F4/F5/F7 (and their aliases): without a
//     form or memo field to act on they are refused, so they can never write into a record from
//     a prompt or a question.
//  3. Ctrl+Y, Ctrl+N, Alt+D and Alt+I are commands only while field_commands().line_editing is set.
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

FieldCommands g_commands;

// Runs a hook that passes its key on when it is not set.
int run_command(KeyCommand command, int key) { return command ? command(key) : key; }

// Runs a form command: without a hook the key is refused.
int run_form_command(KeyCommand command, int key) {
    if (command) return command(key);
    error_beep();
    return 0;
}

// The commands of F1-F10, shared by both readers; 1 when the key is one of them.
bool function_key_command(int key, int& result) {
    FieldCommands& c = g_commands;
    switch (key) {
        case key::kF1: result = run_command(c.help, key); return true;
        case key::kF2: result = run_command(c.save, key); return true;
        case key::kF3: result = run_form_command(c.default_field, key); return true;
        case key::kF4: result = run_form_command(c.previous_record_field, key); return true;
        case key::kF5: result = run_form_command(c.zip_form, key); return true;
        case key::kF7: result = run_form_command(c.save_record, key); return true;
        case key::kF10: result = run_command(c.quit, key); return true;
        default: return false;  // F6, F8, F9 and every other key: no command
    }
}

// The Alt aliases of the commands (field_key only).
int alt_key_command(int key) {
    FieldCommands& c = g_commands;
    switch (key) {
        case -key::kScanAltS:
        case -key::kScanAltW: return run_command(c.save, key);
        case -key::kScanAltC: return run_form_command(c.default_field, key);
        case -key::kScanAltP: return run_form_command(c.previous_record_field, key);
        case -key::kScanAltL: return run_form_command(c.zip_form, key);
        case -key::kScanAltQ:
        case -key::kScanAltX: return run_command(c.quit, key);
        case -key::kScanAltD: return c.line_editing ? run_command(c.delete_line, key) : key;
        case -key::kScanAltI: return c.line_editing ? run_command(c.insert_line, key) : key;
        default: return key;
    }
}

// A letter, a digit, a punctuation character or a blank: the printable ASCII codes.
bool is_typed_character(int c) { return c >= 32 && c <= 126; }

// The ordinary characters both readers pass on; everything else is refused with a beep.
int plain_character(int c) {
    if (is_typed_character(c) || (c >= 8 && c <= 13)) return c;
    error_beep();
    return 0;
}

// Waits for a keystroke; the key-field code of it (extended keys negated).
int wait_key() {
    while (!key_waiting()) {}
    int code = 0;
    const int extended = read_key(code);
    return extended ? -code : code;
}

}  // namespace

FieldCommands& field_commands() { return g_commands; }

int field_key() {
    const int key = wait_key();
    if (key < 0) {
        int result = 0;
        if (function_key_command(key, result)) return result;
        return alt_key_command(key);
    }
    switch (key) {
        case key::kEscape: return run_command(g_commands.quit, key);
        case 25:  // Ctrl+Y
            return g_commands.line_editing ? run_command(g_commands.delete_line, key) : key;
        case 14:  // Ctrl+N
            return g_commands.line_editing ? run_command(g_commands.insert_line, key) : key;
        default: return plain_character(key);
    }
}

int yes_no_key() {
    const int key = wait_key();
    if (key < 0) {
        int result = 0;
        if (function_key_command(key, result)) return result;
        return key;
    }
    if (key == key::kEscape) return key;
    return plain_character(key);
}
