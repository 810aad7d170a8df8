// The record form: the working record edited field by field in place in the record panel,
// with the EDITING COMMANDS help at the top of the screen; Edit and Add run it.
//
// Invariants:
//  1. While record_form runs, F3, F4, F5 and F7 are the form's command keys and F1 shows MODIFY;
//     the screen around it has its keys and help back when it returns (or a run ends inside
//     it), so outside the form the keys stay refused.
//  2. Every field is edited inside its slot of the working record and never beyond it; after
//     each visit the bytes after the field's text are zero, so an emptied Company, Key or Zip
//     is a null key and leaves the record out of that index.
//  3. No field ever receives the header record's mark: a Key copied by F3 or F4 that starts
//     with the byte 1 leaves the Key empty. Edit never runs while the header record is the
//     working record or the record at the list's position, so it is never updated.
//  4. Add counts a contact only when the record manager stored it; afterwards the working
//     record and the file's position are on the last contact stored, or on the record that
//     was current before Add when none was. Add and an Edit left with Esc come back to that
//     very record by its place in the file, not by its key value, which duplicates share.
//  5. An Edit that empties the field of the active index (Key, Company or Zip Code) takes the
//     record out of that index; the record just edited stays on show, and the file's position
//     keeps its place in that index, so the next step goes on from where it stood.
#include "lists/record_form.h"

#include <climits>
#include <cstring>

#include "core/default_record.h"
#include "core/help.h"
#include "core/help_texts.h"
#include "core/list_call.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_state.h"
#include "core/record_fields.h"
#include "core/status_panel.h"
#include "lists/browse.h"
#include "lists/file_select.h"
#include "lists/record_panel.h"
#include "lists/validation.h"
#include "platform/keyed/record_manager.h"
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

enum class After { Nothing, ZeroWhenEmpty, CheckState, CheckZip, Phone };

// What the form does with each field of kRecordFields, in the same order.
struct FormField {
    int beep;          // the field input engine's beep flag
    bool has_default;  // F3 copies the default record's field
    After after;
};

constexpr int kZipField = 7;
constexpr int kLastField = 0;
constexpr int kKeyField = 12;
constexpr int kFieldCount = kRecordFieldCount;

// The Zip's picture, width and upper-casing depend on its form and are chosen when it is
// edited.
constexpr FormField kFormFields[kFieldCount] = {
    {0, false, After::Nothing},       // Last
    {0, false, After::Nothing},       // First
    {0, true, After::ZeroWhenEmpty},  // Company
    {0, true, After::Nothing},        // Address1
    {0, true, After::Nothing},        // Address2
    {0, true, After::Nothing},        // City
    {0, true, After::CheckState},     // State
    {1, true, After::CheckZip},       // Zip
    {1, false, After::Phone},         // Phone #1
    {1, false, After::Nothing},       // Ext
    {1, false, After::Phone},         // Phone #2
    {0, false, After::Nothing},       // Notes
    {0, true, After::ZeroWhenEmpty},  // Key
};
static_assert(kRecordFields[kZipField].slot.offset == kZip.offset);
static_assert(kRecordFields[kKeyField].slot.offset == kKey.offset);
static_assert(kRecordFields[kLastField].slot.offset == kLast.offset);

// The field being edited while the form runs, -1 outside it (the commands then refuse).
int g_current_field = -1;

// The record form's own copy of a record: in Edit the record as it was before the form changed
// it (Esc and a failed update come back to it), in Add the record typed last (F4 copies its
// fields into the next one). Edit and Add fill it before the form first runs, so nothing of an
// earlier screen or an earlier run is ever read from it.
uint8_t g_saved_record[kRecordLength] = {};

// Zeroes the slot after the field's text (all of it when the text is empty).
void clear_slot_tail(uint8_t* record, FieldSlot slot) {
    char* text = field_text(record, slot);
    const size_t length = strnlen(text, static_cast<size_t>(slot.size - 1));
    std::memset(text + length, 0, static_cast<size_t>(slot.size) - length);
}

// Copies a field from another record into the working record and shows it in blue on grey.
// The header record's mark never goes into a Key: the Key then stays empty.
void copy_field(const uint8_t* from, FieldSlot slot) {
    uint8_t* record = app().working_record;
    const std::string value = field_string(from, slot);
    const bool header_mark = slot.offset == kKey.offset && !value.empty() && value[0] == 1;
    field_set(record, slot, header_mark ? "" : value.c_str());
    show_record_field(slot, 1);
}

// F3: the default record's field, in the fields that have one; refused elsewhere.
int default_field_command(int key) {
    if (g_current_field < 0) {
        error_beep();
        return 0;
    }
    if (!kFormFields[g_current_field].has_default) return key;  // refused by the field engine
    copy_field(default_record(), kRecordFields[g_current_field].slot);
    return key::kEnter;
}

// F4: the field of the previous record, in every field.
int previous_field_command(int key) {
    (void)key;
    if (g_current_field < 0) {
        error_beep();
        return 0;
    }
    copy_field(g_saved_record, kRecordFields[g_current_field].slot);
    return key::kEnter;
}

// F5: in the Zip field, ends it with the pass-end code, which switches the Zip's form.
int zip_form_command(int key) {
    if (g_current_field < 0) {
        error_beep();
        return 0;
    }
    return g_current_field == kZipField ? key::kPassEnd : key;
}

// F7: save.
int save_command(int key) {
    (void)key;
    if (g_current_field < 0) {
        error_beep();
        return 0;
    }
    return key::kCtrlEnter;
}

// The form's command keys, installed for the time it runs with the MODIFY help.
constexpr CommandKey kFormKeys[] = {
    {key::kF3, default_field_command},
    {key::kF4, previous_field_command},
    {key::kF5, zip_form_command},
    {key::kF7, save_command},
};

// The field being edited is forgotten when the form ends, however it ends.
class CurrentFieldReset {
public:
    CurrentFieldReset() = default;
    ~CurrentFieldReset() { g_current_field = -1; }
    CurrentFieldReset(const CurrentFieldReset&) = delete;
    CurrentFieldReset& operator=(const CurrentFieldReset&) = delete;
};

// Edits the Zip in the form its content calls for; `canadian` tells which one it was.
int edit_zip(char* zip, bool& canadian) {
    canadian = zip_is_canadian(zip);
    set_cursor(13, 36);
    if (canadian) {
        put_chars(10, ' ');
        return field_input(7, zip,
                           {.upper_case = true,
                            .extra_key = key::kPassEnd,
                            .kind = kFieldPicture,
                            .picture = kCanadianZipPicture});
    }
    return field_input(
        10, zip, {.extra_key = key::kPassEnd, .kind = kFieldPicture, .picture = kUsZipPicture});
}

// Edits one field and does its step after it; the code the form acts on.
int edit_field(int number) {
    const RecordField& f = kRecordFields[number];
    const FormField& form = kFormFields[number];
    uint8_t* record = app().working_record;
    char* text = field_text(record, f.slot);
    text[f.slot.size - 1] = '\0';  // a slot read from a file may lack its terminator

    int code = 0;
    if (form.after == After::CheckZip) {
        bool canadian = false;
        code = edit_zip(text, canadian);
        code = check_zip(code, canadian);
    } else {
        set_cursor(f.row, f.column);
        code = field_input(f.width, text,
                           {.beep = form.beep != 0,
                            .kind = f.picture ? kFieldPicture : kFieldText,
                            .picture = f.picture});
        if (form.after == After::CheckState) check_state();
        // A phone number without its first digit after the area code is stored as empty.
        if (form.after == After::Phone &&
            !(strnlen(text, 7) == 7 && text[6] >= '0' && text[6] <= '9'))
            text[0] = '\0';
    }
    clear_slot_tail(record, f.slot);
    return code;
}

// RECORDS after a contact was stored: the list's own count, so contacts another run added or
// removed meanwhile are counted too; counted on by one when the record manager cannot say. The
// count reads the list on a handle of its own: the list's position stays on the contact stored.
void count_after_insert() {
    const int status = recount_loaded_list();
    if (status == kStatusOk) return;
    error_box(status);
    if (app().record_count < INT_MAX) ++app().record_count;
}

// After an update that failed (another run removed or changed the record, a full disk), the
// panel must not show the typed text as if it were stored: the record is read again from the
// list, or, when it is gone, the record nearest its old key value in the active index is
// shown; with nothing left to stand on the panel is empty.
void show_what_the_list_holds(const ListPlace& place) {
    AppState& a = app();
    std::memcpy(a.working_record, g_saved_record, kRecordLength);
    a.active_index = reposition_at(place, a.active_index);
    if (a.last_status == kStatusOk) return;
    // reposition left the old key value in key_buffer.
    const int status = position_near_key();
    if (status != kStatusOk || is_header_record(a.working_record))
        std::memset(a.working_record, 0, kRecordLength);
}

// The field after an ending code, or -1 for save (10) and -2 for abandon (27).
int next_field(int field, int code) {
    switch (code) {
        case key::kCtrlEnter: return -1;
        case key::kEscape: return -2;
        case key::kShiftTab: return field == kLastField ? kKeyField : field - 1;
        case key::kCtrlHome:
        case key::kPgUp: return kLastField;
        case key::kPgDn: return kKeyField;
        default: return field == kKeyField ? kLastField : field + 1;
    }
}

}  // namespace

int record_form() {
    AppState& a = app();
    const ScreenKeys keys(kFormKeys, &kHelpModify);
    const CurrentFieldReset current_field;
    OpenWindow help(help_show(&kHelpEditingCommands, 0));
    cursor_on();
    int field = kLastField;
    for (;;) {
        show_record_panel();
        g_current_field = field;
        const int code = edit_field(field);
        g_current_field = -1;
        field = next_field(field, code);
        if (field >= 0) continue;
        help.close();
        if (field == -1) {
            cursor_off();
            return 1;
        }
        a.active_index = reposition(a.active_index);
        show_record_panel();
        cursor_off();
        return 0;
    }
}

void edit_record() {
    AppState& a = app();
    uint8_t held[kRecordLength];
    std::memcpy(held, a.working_record, kRecordLength);
    if (is_header_record(a.working_record) || list_position_on_header(held)) {
        error_beep();  // the header record is the file's, not a contact
        return;
    }
    // Another run may have saved a change to the record since the panel showed it: the form
    // starts from the record as the list holds it, so that change is seen and not overwritten.
    if (std::memcmp(held, a.working_record, kRecordLength) != 0) {
        std::memcpy(a.working_record, held, kRecordLength);
        show_record_panel();
    }
    const ListPlace place = remember_list_place();
    std::memcpy(g_saved_record, a.working_record, kRecordLength);
    for (;;) {
        if (record_form() != 1) {
            std::memcpy(a.working_record, g_saved_record, kRecordLength);
            a.active_index = reposition_at(place, a.active_index);
            break;
        }
        const int status = list_call(kOpUpdate, a.active_index);
        if (status == kStatusOk) break;
        if (status != kStatusRecordChanged) {
            list_error_box(status);
            // In raw mode no list is open (NO OPEN): the typed record stays the working record,
            // which the raw mode's label printing prints.
            if (a.raw_mode == 0) show_what_the_list_holds(place);
            break;
        }
        // Another run saved a change to the contact meanwhile. The record as the list holds it
        // now becomes the one an update goes over and the one Esc leaves; the typed values stay
        // in the form, and F7 saves them over the other run's version.
        uint8_t typed[kRecordLength];
        std::memcpy(typed, a.working_record, kRecordLength);
        error_box_text("Contact changed by another run: F7 saves over it");
        show_what_the_list_holds(place);
        if (a.last_status != kStatusOk) break;  // gone meanwhile: its neighbour is on show
        std::memcpy(g_saved_record, a.working_record, kRecordLength);
        std::memcpy(a.working_record, typed, kRecordLength);
    }
    show_record_panel();
}

void add_records() {
    AppState& a = app();
    uint8_t last_stored[kRecordLength];
    std::memcpy(last_stored, a.working_record, kRecordLength);
    ListPlace place = remember_list_place();
    std::memcpy(g_saved_record, a.working_record, kRecordLength);
    for (;;) {
        std::memset(a.working_record, 0, kRecordLength);
        if (record_form() == 0) break;
        // F4 in the next blank record copies from the record just typed, stored or not.
        std::memcpy(g_saved_record, a.working_record, kRecordLength);
        const int status = list_call(kOpInsert, a.active_index);
        if (status != kStatusOk) {
            list_error_box(status);
            continue;
        }
        std::memcpy(last_stored, a.working_record, kRecordLength);
        place = remember_list_place();  // the insert left the position on it
        count_after_insert();
        show_record_count();
    }
    std::memcpy(a.working_record, last_stored, kRecordLength);
    a.active_index = reposition_at(place, a.active_index);
    show_record_panel();
}
