// The record panel's values.
//
// Each field is blanked over its width in its colour (red 4 for the active index's field,
// blue 1 otherwise, on grey 7), then written with its display format. The phones are shown
// through their picture; the Zip through the picture of its form, the Canadian form on a
// 7-cell grey field with the rest of the US width black.
//
// The header record (Key starting with the byte 1) is never shown as a contact: while it is
// the working record (a list holding nothing else) the panel shows empty fields.
#include "store/record_panel.h"

#include <cstring>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "tui/field_input.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

struct PanelField {
    FieldSlot slot;
    int row, column, width;
    const char* format;
    const char* picture;  // null: printed with the format alone
    int index;            // the index whose field this is, -1 for none
};

constexpr PanelField kPanelFields[] = {
    {kLast, 8, 27, 15, "%-15.15s", nullptr, 0},
    {kFirst, 8, 51, 10, "%-10.10s", nullptr, -1},
    {kCompany, 9, 27, 30, "%-30.30s", nullptr, 2},
    {kAddress1, 10, 27, 25, "%-25.25s", nullptr, -1},
    {kAddress2, 11, 27, 25, "%-25.25s", nullptr, -1},
    {kCity, 12, 27, 20, "%-20.20s", nullptr, -1},
    {kState, 13, 27, 2, "%-2.2s", nullptr, -1},
    {kZip, 13, 36, 10, nullptr, nullptr, 3},
    {kPhone1, 14, 27, 14, "%-14.14s", "(XXX) 999-9999", -1},
    {kExt, 14, 46, 4, "%-4.4s", nullptr, -1},
    {kPhone2, 15, 27, 14, "%-14.14s", "(XXX) 999-9999", -1},
    {kNotes, 16, 27, 40, "%-40.40s", nullptr, -1},
    {kKey, 17, 27, 6, "%-6.6s", nullptr, 1},
};

// The field's text, bounded by its slot even when the record holds no terminator there.
void field_value(const uint8_t* record, FieldSlot slot, char* out) {
    std::memcpy(out, record + slot.offset, static_cast<size_t>(slot.size));
    out[slot.size - 1] = '\0';
}

void show_zip(const char* zip, int foreground) {
    set_cursor(13, 36);
    put_cells(10, ' ', foreground, 7);
    if (!zip_is_canadian(zip)) {
        picture_print("99999-9999", foreground, 7, "%-10.10s", zip);
        return;
    }
    put_cells(10, ' ', 1, 0);
    put_cells(7, ' ', foreground, 7);
    picture_print("XXX-XXX", foreground, 7, "%-7.7s", zip);
}

void show_field(const PanelField& f, const uint8_t* record, int foreground) {
    char value[64] = {};
    if (!is_header_record(record)) field_value(record, f.slot, value);
    if (f.slot.offset == kZip.offset) {
        show_zip(value, foreground);
        return;
    }
    set_cursor(f.row, f.column);
    put_cells(f.width, ' ', foreground, 7);
    if (f.picture) picture_print(f.picture, foreground, 7, f.format, value);
    else screen_printf(foreground, 7, f.format, value);
}

}  // namespace

bool zip_is_canadian(const char* zip) {
    // Read no further than the Zip's longest text, even in a slot without its terminator.
    const size_t length = strnlen(zip, static_cast<size_t>(kZip.size - 1));
    if (length == 0) return false;
    const void* dash = std::memchr(zip, '-', length);
    return dash == nullptr || static_cast<const char*>(dash) - zip <= 4;
}

void show_record_panel() {
    const uint8_t* record = app().working_record;
    for (const PanelField& f : kPanelFields)
        show_field(f, record, f.index == app().active_index ? 4 : 1);
}

void show_record_field(FieldSlot slot, int foreground) {
    for (const PanelField& f : kPanelFields)
        if (f.slot.offset == slot.offset) show_field(f, app().working_record, foreground);
}
