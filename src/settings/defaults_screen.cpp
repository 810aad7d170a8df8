// The Defaults screen: the default fields, the memo originator and the printer options.
#include "settings/defaults_screen.h"

#include <cstring>

#include "core/colours.h"
#include "core/default_record.h"
#include "core/help.h"
#include "core/help_texts.h"
#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/printer_options.h"
#include "core/record_fields.h"
#include "core/status_panel.h"
#include "settings/config.h"
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

constexpr int kValueForeground = 1;  // the values: blue on light grey
constexpr int kValueBackground = 7;

// One text value of the screen: the default record's field, where it stands, how many
// characters are edited, its picture (null for plain text) and the engine's beep flag.
struct DefaultsField {
    FieldSlot slot;
    int row, column, width;
    const char* picture;
    int beep;
};

constexpr int kFieldItems = 12;
constexpr DefaultsField kFields[kFieldItems] = {
    {kCompany, 2, 42, 30, nullptr, 0},
    {kAddress1, 3, 42, 25, nullptr, 0},
    {kAddress2, 4, 42, 25, nullptr, 0},
    {kCity, 5, 42, 20, nullptr, 0},
    {kState, 6, 42, 2, nullptr, 0},
    {kZip, 6, 52, 10, kUsZipPicture, 1},
    {kKey, 7, 42, 6, nullptr, 0},
    {kLast, 11, 42, 15, nullptr, 0},
    {kFirst, 12, 42, 10, nullptr, 0},
    {kNotes, 13, 42, 15, nullptr, 0},
    {kPhone1, 14, 42, 14, kPhonePicture, 1},
    {kExt, 14, 62, 4, nullptr, 1},
};

constexpr bool fields_fit_slots() {
    for (const DefaultsField& f : kFields)
        if (f.width < 1 || f.width >= f.slot.size) return false;
    return true;
}
static_assert(fields_fit_slots(), "every value is edited inside its slot");

// The two printer options, items 12 and 13, at column 60.
constexpr int kOptionColumn = 60;
constexpr int kEpsonRow = 17;
constexpr int kMemoHeadingRow = 18;

int option_letter(int value) { return value == 0 ? ' ' : value == 1 ? 'Y' : 'N'; }

// The field's text, cut to what the screen edits (a terminator always inside the slot).
char* field_value(const DefaultsField& f) {
    char* text = field_text(default_record(), f.slot);
    text[f.width] = '\0';
    return text;
}

void show_field(const DefaultsField& f) {
    const char* text = field_value(f);
    set_cursor(f.row, f.column);
    if (f.picture) picture_print(f.picture, kValueForeground, kValueBackground, "%s", text);
    else screen_printf(kValueForeground, kValueBackground, "%-*.*s", f.width, f.width, text);
}

void show_option(int row, int value) {
    set_cursor(row, kOptionColumn);
    put_cell(option_letter(value), kValueForeground, kValueBackground);
}

// Edits a text value in place; ends when its last cell is typed.
int edit_field(const DefaultsField& f) {
    char* text = field_value(f);
    set_cursor(f.row, f.column);
    const int key = field_input(f.width, text,
                                {.beep = f.beep != 0,
                                 .kind = f.picture ? kFieldPicture : kFieldText,
                                 .picture = f.picture});
    const size_t length = strnlen(text, static_cast<size_t>(f.width));
    std::memset(text + length, 0, static_cast<size_t>(f.slot.size) - length);
    return key;
}

int edit_option(int& value, int row) {
    set_cursor(row, kOptionColumn);
    return yes_no_input(value, 1, kValueForeground, kValueBackground, key::kEscape);
}

int edit_item(int item) {
    if (item < kFieldItems) return edit_field(kFields[item]);
    PrinterOptions& options = printer_options();
    return item == kFieldItems ? edit_option(options.epson, kEpsonRow)
                               : edit_option(options.memo_heading, kMemoHeadingRow);
}

// What the main screen shows of the settings a re-read of the file may change.
struct ShownSettings {
    ColourScheme scheme;
    int labels_across, lines_per_label, width_code;

    static ShownSettings now() {
        const LabelFormat& f = label_format();
        return ShownSettings{::colours(), f.labels_across, f.lines_per_label, f.width_code};
    }
    bool operator==(const ShownSettings& o) const {
        return scheme == o.scheme && labels_across == o.labels_across &&
               lines_per_label == o.lines_per_label && width_code == o.width_code;
    }
};

}  // namespace

void defaults_show() {
    for (const DefaultsField& f : kFields) show_field(f);
    show_option(kEpsonRow, printer_options().epson);
    show_option(kMemoHeadingRow, printer_options().memo_heading);
}

int defaults_screen() {
    const ScreenKeys keys(&kHelpUtilities);
    uint8_t entered_record[kRecordLength];
    std::memcpy(entered_record, default_record(), kRecordLength);
    const PrinterOptions entered_options = printer_options();
    const ShownSettings shown = ShownSettings::now();

    Window* frame = help_show(&kHelpDefaultSettings, 0);
    if (frame == nullptr) {  // no memory for the screen's window: nothing is shown or changed
        error_beep();
        return 1;
    }
    defaults_show();
    cursor_on();
    int item = 0;
    bool leave = false;
    while (!leave) {
        switch (edit_item(item)) {
            case key::kEnter:
            case key::kDown: item = (item + 1) % kDefaultsItemCount; break;
            case key::kShiftTab:  // a field reports Up as Shift+Tab, a Y/N answer as Up
            case key::kUp: item = (item + kDefaultsItemCount - 1) % kDefaultsItemCount; break;
            case key::kCtrlEnter: leave = true; break;
            case key::kEscape:
                // Back to the file's settings; a file that cannot be read whole gives back what
                // the screen began with, so "Quit no change" never keeps a change.
                if (config_reload() == 0) {
                    std::memcpy(default_record(), entered_record, kRecordLength);
                    printer_options() = entered_options;
                }
                leave = true;
                break;
            case key::kPgDn: config_write(); break;
            case key::kPgUp:
                config_reload();
                defaults_show();
                item = 0;
                break;
            default: break;  // the same item is edited again
        }
    }
    window_close(frame);
    cursor_off();
    if (!(ShownSettings::now() == shown)) redraw_main_screen();
    return 1;
}
