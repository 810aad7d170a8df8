// The key reader of the field input engine: field_key and yes_no_key.
//
// Both wait for one keystroke and turn it into a field-input key code (characters as
// themselves, extended keys as the negated scan code). F1 goes to the help command; the other
// command keys (in field_key with their Alt and Control aliases) go to the innermost screen's
// table of command keys (tui/screen_keys.h), whose command returns the key the engine then sees.
//
// Invariants:
//  1. A key the reader refuses comes back as 0, after error_beep.
//  2. A command key the screen has no command for is left unchanged, except F3/F4/F5/F7 (and
//     their aliases): without a form or memo field to act on they are refused, so they can never
//     write into a record from a prompt or a question.
//  3. Ctrl+Y, Ctrl+N, Alt+D and Alt+I are commands only in a screen whose table has Ctrl+Y or
//     Ctrl+N (the memo editor); elsewhere Ctrl+Y and Ctrl+N are passed on as they are.
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/video.h"

namespace {

// The main key of a screen command that a keystroke stands for in field_key (the key itself or
// the key it is an alias of); 0 when it is no command key.
int field_command_key(int key) {
    switch (key) {
        case key::kF2:
        case -key::kScanAltS:
        case -key::kScanAltW: return key::kF2;
        case key::kF3:
        case -key::kScanAltC: return key::kF3;
        case key::kF4:
        case -key::kScanAltP: return key::kF4;
        case key::kF5:
        case -key::kScanAltL: return key::kF5;
        case key::kF7: return key::kF7;
        case key::kF10:
        case -key::kScanAltQ:
        case -key::kScanAltX:
        case key::kEscape: return key::kF10;
        case key::kCtrlY:
        case -key::kScanAltD: return key::kCtrlY;
        case key::kCtrlN:
        case -key::kScanAltI: return key::kCtrlN;
        default: return 0;
    }
}

// The command keys of yes_no_key: the function keys alone, no alias.
int yes_no_command_key(int key) {
    switch (key) {
        case key::kF2:
        case key::kF3:
        case key::kF4:
        case key::kF5:
        case key::kF7:
        case key::kF10: return key;
        default: return 0;
    }
}

// The keys that write into a record in a form: without a screen command for them they are
// refused (invariant 2).
bool refused_without_command(int command_key) {
    return command_key == key::kF3 || command_key == key::kF4 || command_key == key::kF5 ||
           command_key == key::kF7;
}

// Hands the key to the innermost screen's command for its main key.
int run_command(int command_key, int key) {
    if (const KeyCommand command = screen_key_command(command_key)) return command(key);
    if (!refused_without_command(command_key)) return key;
    error_beep();
    return 0;
}

// F1: the help command, or the key unchanged without one.
int run_help(int key) {
    const KeyCommand help = field_help_command();
    return help ? help(key) : key;
}

// A letter, a digit, a punctuation character or a blank: the printable ASCII codes, and the
// characters of code page 437's upper half (accented letters, symbols, box characters), which
// the keyboard gives for what the terminal sends (a character code page 437 lacks never comes:
// the keyboard beeps for it).
bool is_typed_character(int c) { return (c >= 32 && c <= 126) || (c >= 128 && c <= 255); }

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

int field_key() {
    const int key = wait_key();
    if (key == key::kF1) return run_help(key);
    if (const int command_key = field_command_key(key)) return run_command(command_key, key);
    return key < 0 ? key : plain_character(key);
}

int yes_no_key() {
    const int key = wait_key();
    if (key == key::kF1) return run_help(key);
    if (const int command_key = yes_no_command_key(key)) return run_command(command_key, key);
    if (key < 0 || key == key::kEscape) return key;
    return plain_character(key);
}
