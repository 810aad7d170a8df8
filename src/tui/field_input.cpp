// The field input engine: field_input (one field edited in place in overwrite mode, under an
// optional picture), number_input, yes_no_input and picture_print.
//
// Invariants of one field_input call:
//  1. The field has `length` cells (at most 79; for picture kinds at most the picture's length)
//     from the cursor's cell at the call; nothing is written outside them.
//  2. The caller's text is never written beyond text[length]: a longer starting text is cut
//     to the field, and every edit keeps 0 <= text length <= length.
//  3. 0 <= position <= text length. Position == length is the end position (every cell holds
//     a character); the screen cursor is then on the last cell, otherwise on the position's.
//  4. The undo copy is the text as it was when editing began, or when a line-editing command
//     last replaced it; Escape gives it back.
#include "tui/field_input.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

constexpr int kLongestField = 79;  // the undo copy holds 79 characters and a NUL

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A letter, a digit, a punctuation character or a blank.
bool is_printable(int c) { return c >= 32 && c <= 126; }

// The picture characters that take typed input; every other one is a literal.
bool is_placeholder(char p) { return p == '9' || p == 'A' || p == 'X' || p == 'P'; }

// Whether a picture position accepts the character.
bool picture_accepts(char p, int c) {
    switch (p) {
        case '9': return is_digit(c);
        case 'A': return is_letter(c);
        case 'X':
        case 'P': return is_printable(c);
        default: return false;
    }
}

// 1 when the text holds a blank after a non-blank character (a number field cannot be left so).
bool has_inner_blank(const char* text) {
    bool seen = false;
    for (; *text; ++text) {
        if (*text != ' ') seen = true;
        else if (seen) return true;
    }
    return false;
}

struct Field {
    int length = 0;
    char* text = nullptr;
    int beep = 0;
    int end_when_full = 0;
    int upper_case = 0;
    int extra_key = 0;
    int kind = 0;
    const char* picture = nullptr;  // kinds 1 and 2 only; null: every position is X
    int position = 0;
    int text_length = 0;
    int row = 0, column = 0, columns = 80;  // the field's first cell
    char undo[kLongestField + 1] = {};

    bool pictured() const { return kind == kFieldPicture || kind == kFieldNumber; }
    char picture_at(int i) const { return picture ? picture[i] : 'X'; }
    bool literal_at(int i) const {
        return pictured() && i >= 0 && i < length && !is_placeholder(picture_at(i));
    }
    bool at_end() const { return position == length; }
    // Invariants 2 and 3, checked at every turn of the edit loop in debug builds.
    bool holds() const {
        return 0 <= text_length && text_length <= length && 0 <= position &&
               position <= text_length && text[text_length] == '\0';
    }
};

void refuse(const Field& f) {
    if (f.beep) error_beep();
}

void goto_cell(const Field& f, int i) {
    const int cell = f.row * f.columns + f.column + i;
    set_cursor(cell / f.columns, cell % f.columns);
}

// The screen cursor for the position: on its cell, or on the last cell at the end position.
void place_cursor(const Field& f) {
    int i = f.position;
    if (i > f.length - 1) i = f.length - 1;
    goto_cell(f, i < 0 ? 0 : i);
}

void show_cell(const Field& f, int i, int character) {
    goto_cell(f, i);
    put_chars(1, static_cast<unsigned char>(character));
}

// What a cell shows: the text's character (a P position as X), else the literal or a blank.
int cell_character(const Field& f, int i) {
    if (i < f.text_length) {
        if (f.pictured() && f.picture_at(i) == 'P') return 'X';
        return f.text[i];
    }
    return f.literal_at(i) ? f.picture_at(i) : ' ';
}

void show_cells(const Field& f, int from, int to) {
    for (int i = from; i < to && i < f.length; ++i) show_cell(f, i, cell_character(f, i));
}

// One step left: in picture kinds on past literal positions, never below 0.
int step_left(const Field& f, int p) {
    if (p <= 0) return 0;
    --p;
    while (p > 0 && f.literal_at(p)) --p;
    return p;
}

// One step right: in picture kinds on past literal positions, never beyond the text's end (a
// stored text may lack a literal, which then is entered as the position reaches it).
int step_right(const Field& f, int p) {
    ++p;
    while (p < f.length && f.literal_at(p)) ++p;
    return p > f.text_length ? f.text_length : p;
}

void set_text_length(Field& f, int n) {
    f.text_length = n;
    f.text[n] = '\0';
}

void key_left(Field& f) {
    if (f.at_end()) {
        f.position = step_left(f, step_left(f, f.position));
    } else if (f.position == 0) {
        refuse(f);
    } else {
        f.position = step_left(f, f.position);
    }
}

void key_right(Field& f) {
    if (!f.pictured() && f.position == f.text_length && f.text_length < f.length) {
        f.text[f.position] = ' ';  // kinds -1 and 0 append a blank at the text's end
        set_text_length(f, f.text_length + 1);
    }
    if (f.position >= f.text_length || f.position == f.length - 1) {
        refuse(f);
    } else {
        f.position = step_right(f, f.position);
    }
    if (f.position == f.length - 1 && f.position < f.text_length) f.position = f.length;
}

void key_ctrl_left(Field& f) {
    if (f.position == 0) return;
    int p = f.position - 1;
    while (p > 0 && f.text[p] == ' ') --p;
    while (p > 0 && f.text[p - 1] != ' ') --p;
    f.position = p;
}

void key_ctrl_right(Field& f) {
    if (f.position + 1 >= f.text_length) return;  // no character here or at the next position
    do {
        ++f.position;
    } while (f.position < f.text_length && f.position < f.length && f.text[f.position - 1] != ' ');
}

void key_ctrl_end(Field& f) {
    goto_cell(f, 0);
    if (f.text_length > 0) put_chars(f.text_length, ' ');
    std::memset(f.text, 0, static_cast<size_t>(f.length) + 1);
    f.text_length = 0;
    f.position = 0;
}

void key_backspace(Field& f) {
    if (f.text_length == 0 || f.position == 0) {
        refuse(f);
        return;
    }
    if (f.position >= f.text_length) {
        // Literals at the end go first; their cells keep showing them.
        if (f.pictured())
            while (f.text_length > 0 && f.literal_at(f.text_length - 1))
                set_text_length(f, f.text_length - 1);
        if (f.text_length > 0) {
            set_text_length(f, f.text_length - 1);
            show_cell(f, f.text_length, ' ');
        }
        f.position = f.text_length;
        return;
    }
    if (f.kind == kFieldPicture) return;
    const int p = f.position;
    std::memmove(f.text + p - 1, f.text + p, static_cast<size_t>(f.text_length - p) + 1);
    --f.text_length;
    f.position = p - 1;
    show_cells(f, f.position, f.text_length + 1);
}

void key_delete(Field& f) {
    if (f.kind == kFieldPicture) return;
    int p = f.at_end() ? step_left(f, f.position) : f.position;
    if (p >= f.text_length) {
        refuse(f);
        return;
    }
    std::memmove(f.text + p, f.text + p + 1, static_cast<size_t>(f.text_length - p));
    --f.text_length;
    f.position = p;
    show_cells(f, p, f.text_length + 1);
}

// Opens `count` blanks at the position (Ins: 1, Tab: 5).
void insert_blanks(Field& f, int count) {
    const int p = f.position;
    std::memmove(f.text + p + count, f.text + p, static_cast<size_t>(f.text_length - p) + 1);
    std::memset(f.text + p, ' ', static_cast<size_t>(count));
    f.text_length += count;
    show_cells(f, p, f.text_length);
}

void key_insert(Field& f) {
    if (f.kind == kFieldPicture) return;
    if (f.text_length >= f.length) refuse(f);
    else insert_blanks(f, 1);
}

void key_tab(Field& f) {
    if (f.kind == kFieldPicture) return;
    if (f.length - f.text_length <= 5) {
        refuse(f);
        return;
    }
    insert_blanks(f, 5);
    f.position += 5;
}

// Puts the character at the position (overwrite); 1 when end-when-full ends the input.
bool put_character(Field& f, int c) {
    const bool masked = f.kind == kFieldPicture && f.picture_at(f.position) == 'P';
    show_cell(f, f.position, masked ? 'X' : c);
    f.text[f.position] = static_cast<char>(c);
    if (f.position == f.text_length) set_text_length(f, f.text_length + 1);
    ++f.position;
    return f.end_when_full && f.text_length == f.length && f.at_end();
}

// Whether a typed character may go in at the position (and what it becomes): 0 when refused.
int typed_character(const Field& f, int c) {
    if (f.kind == kFieldNumber && f.text_length <= 1 && !is_digit(c) && c != '-') return 0;
    if (f.pictured() && !picture_accepts(f.picture_at(f.position), c)) return 0;
    if (f.kind == kFieldAny) {
        if (c < 1 || c > 255) return 0;
    } else if (f.kind == kFieldText) {
        // Text fields and memo lines take every character of the list's code page 437 as typed
        // (Müller, José); pictures and numbers keep to ASCII.
        if (c < 32 || c > 255) return 0;
    } else if (c < 32 || c > 127) {
        return 0;
    }
    if (f.upper_case && c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return c;
}

// The leaving rules: the key field_input returns, or 0 when the field may not be left yet.
int leave(Field& f, int key) {
    if (key == key::kUp) key = key::kShiftTab;
    const char* result = key == key::kEscape ? f.undo : f.text;
    if (f.kind == kFieldNumber && has_inner_blank(result)) {
        refuse(f);
        return 0;
    }
    if (key == key::kEscape) std::memcpy(f.text, f.undo, static_cast<size_t>(f.length) + 1);
    return key;
}

bool is_leaving_key(int key) {
    switch (key) {
        case key::kEnter:
        case key::kCtrlEnter:
        case key::kEscape:
        case key::kUp:
        case key::kDown:
        case key::kPgUp:
        case key::kPgDn:
        case key::kShiftTab:
        case key::kCtrlHome: return true;
        default: return false;
    }
}

// The keys taken at the end position.
bool taken_at_end(int key) {
    switch (key) {
        case key::kLeft:
        case key::kBackspace:
        case key::kDel:
        case key::kHome:
        case key::kCtrlLeft:
        case key::kCtrlEnd:
        case key::kPositionReset: return true;
        default: return is_leaving_key(key);
    }
}

void start_field(Field& f, int start_empty) {
    if (f.length > kLongestField) f.length = kLongestField;
    if (f.length < 0) f.length = 0;
    if (f.pictured() && f.picture) {
        const int picture_length = static_cast<int>(std::strlen(f.picture));
        if (picture_length < f.length) f.length = picture_length;
    }
    int mode = 0, page = 0;
    get_video_mode(mode, f.columns, page);
    if (f.columns <= 0) f.columns = 80;
    get_cursor(f.row, f.column);

    if (f.length > 0) put_chars(f.length, ' ');
    if (start_empty) {
        std::memset(f.text, 0, static_cast<size_t>(f.length) + 1);
        f.text_length = 0;
    } else {
        f.text_length = static_cast<int>(strnlen(f.text, static_cast<size_t>(f.length)));
        f.text[f.text_length] = '\0';  // a longer text is cut to the field
        std::memcpy(f.undo, f.text, static_cast<size_t>(f.text_length) + 1);
        show_cells(f, 0, f.text_length);
    }
    if (f.pictured())
        for (int i = 0; i < f.length; ++i)
            if (f.literal_at(i)) show_cell(f, i, f.picture_at(i));
    f.position = 0;
    goto_cell(f, 0);
}

}  // namespace

int field_input(int length, char* text, const FieldOptions& options) {
    if (!text) return -1;
    Field f;
    f.length = length;
    f.text = text;
    f.beep = options.beep;
    f.end_when_full = options.end_when_full;
    f.upper_case = options.upper_case;
    f.extra_key = options.extra_key;
    f.kind = options.kind;
    f.picture = f.pictured() ? options.picture : nullptr;
    start_field(f, options.start_empty);

    for (;;) {
        assert(f.holds());
        if (f.position < f.length && f.literal_at(f.position)) {
            // A literal of the picture goes in by itself.
            if (put_character(f, f.picture_at(f.position))) {
                const int result = leave(f, f.picture_at(f.position - 1));
                if (result != 0) return result;
            }
            place_cursor(f);
            continue;
        }
        const int key = field_key();
        if (!f.pictured()) {
            // A command may have changed the text; never beyond the field.
            f.text_length = static_cast<int>(strnlen(f.text, static_cast<size_t>(f.length)));
            f.text[f.text_length] = '\0';
            if (f.position > f.text_length) f.position = f.text_length;
        }

        if (f.at_end()) {
            // The pass-end code comes only from a command that has done its work (a confirmed
            // save or quit): it ends the input on a full field too, or the command would be
            // lost while its effect stood.
            if (!taken_at_end(key) && !(key == key::kPassEnd && key == f.extra_key)) {
                refuse(f);
                place_cursor(f);
                continue;
            }
        } else if (key == 0) {
            continue;
        }

        switch (key) {
            case key::kLeft: key_left(f); break;
            case key::kRight: key_right(f); break;
            case key::kHome: f.position = 0; break;
            case key::kPositionReset:
                // The line-editing commands replaced the text: Escape from now on gives back
                // the new text, never the line that stood here before.
                f.position = 0;
                std::memcpy(f.undo, f.text, static_cast<size_t>(f.text_length) + 1);
                break;
            case key::kEnd: f.position = f.text_length; break;
            case key::kCtrlLeft: key_ctrl_left(f); break;
            case key::kCtrlRight: key_ctrl_right(f); break;
            case key::kCtrlEnd: key_ctrl_end(f); break;
            case key::kBackspace: key_backspace(f); break;
            case key::kDel: key_delete(f); break;
            case key::kIns: key_insert(f); break;
            case key::kTab: key_tab(f); break;
            default:
                if (is_leaving_key(key) || key == f.extra_key) {
                    const int result = leave(f, key);
                    if (result != 0) return result;
                    break;
                }
                if (const int c = typed_character(f, key)) {
                    if (put_character(f, c)) {
                        const int result = leave(f, c);
                        if (result != 0) return result;
                    }
                } else {
                    refuse(f);
                }
                break;
        }
        place_cursor(f);
    }
}

int number_input(int length, int& value, int start_empty, int beep, int extra_key,
                 int end_when_full) {
    if (length < 1 || length > kLongestField) return -1;
    const size_t size = static_cast<size_t>(length) + 1;
    const HeapBlock text_block(size);
    const HeapBlock picture_block(size);
    if (!text_block || !picture_block) return -1;
    char* text = text_block.as<char>();
    char* picture = picture_block.as<char>();
    put_chars(length, ' ');
    if (!start_empty) {
        // A value wider than the field is cut to it, never written past the buffer.
        std::snprintf(text, size, "%-*d", length, value);
        for (int n = static_cast<int>(std::strlen(text)); n > 0 && text[n - 1] == ' '; --n)
            text[n - 1] = '\0';
    }
    picture[0] = 'X';
    std::memset(picture + 1, '9', static_cast<size_t>(length) - 1);

    const int key = field_input(length, text,
                                {.start_empty = start_empty != 0,
                                 .beep = beep != 0,
                                 .end_when_full = end_when_full != 0,
                                 .extra_key = extra_key,
                                 .kind = kFieldNumber,
                                 .picture = picture});
    value = std::atoi(text);
    return key;
}

int yes_no_input(int& value, int beep, int foreground, int background, int extra_key) {
    const bool started_blank = value == 0;
    put_cell(value == 0 ? ' ' : value == 1 ? 'Y' : 'N', foreground, background);
    for (;;) {
        int key = yes_no_key();
        if (key == 0) return 0;
        if (key == 'y') key = 'Y';
        if (key == 'n') key = 'N';
        if (key == 'Y' || key == 'N') {
            put_cell(key, foreground, background);
            value = key == 'Y' ? 1 : 2;
            return value;
        }
        switch (key) {
            case key::kLeft:
            case key::kRight:
            case key::kUp:
            case key::kDown:
            case key::kHome:
            case key::kEnd:
            case key::kPgUp:
            case key::kPgDn:
            case key::kCtrlHome:
            case key::kCtrlEnd:
            case key::kCtrlPgUp:
            case key::kCtrlPgDn:
            case key::kTab:
            case key::kShiftTab:
            case key::kCtrlEnter:
            case key::kEnter:
                if (started_blank) {
                    value = 0;
                    return key;
                }
                break;
            default: break;
        }
        if ((extra_key != 0 && key == extra_key) || key < 0) return key;
        if (beep) error_beep();
    }
}

int picture_print(const char* picture, int foreground, int background, const char* format,
                  const char* value) {
    if (!format) format = "%s";
    if (!value) value = "";
    if (!picture || !*picture) {
        screen_printf(foreground, background, format, value);
        return 0;
    }
    const size_t length = std::strlen(picture);
    char* shown = static_cast<char*>(heap_alloc(length + 1));
    if (!shown) return -1;
    const size_t value_length = std::strlen(value);
    for (size_t i = 0; i < length; ++i) {
        const char p = picture[i];
        if (p == 'P') shown[i] = 'X';
        else if (p == 'A' || p == 'X' || p == '9') shown[i] = i < value_length ? value[i] : ' ';
        else shown[i] = p;
    }
    shown[length] = '\0';
    screen_printf(foreground, background, format, shown);
    heap_free(shown);
    return 0;
}
