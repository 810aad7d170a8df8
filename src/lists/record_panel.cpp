// The record panel's values.
//
// Each field is blanked over its width in its colour (red 4 for the active index's field,
// blue 1 otherwise, on grey 7), then written with its display format. The phones are shown
// through their picture; the Zip through the picture of its form, the Canadian form on a
// 7-cell grey field with the rest of the US width black.
//
// The header record (Key starting with the byte 1) is never shown as a contact: while it is
// the working record (a list holding nothing else) the panel shows empty fields.
#include "lists/record_panel.h"

#include <cstdio>
#include <cstring>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/record_fields.h"
#include "tui/field_input.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

// The field's text, bounded by its slot even when the record holds no terminator there.
void field_value(const uint8_t* record, FieldSlot slot, char* out) {
    std::memcpy(out, record + slot.offset, static_cast<size_t>(slot.size));
    out[slot.size - 1] = '\0';
}

void show_zip(const char* zip, int foreground) {
    set_cursor(13, 36);
    put_cells(10, ' ', foreground, 7);
    if (!zip_is_canadian(zip)) {
        picture_print(kUsZipPicture, foreground, 7, "%-10.10s", zip);
        return;
    }
    put_cells(10, ' ', 1, 0);
    put_cells(7, ' ', foreground, 7);
    picture_print(kCanadianZipPicture, foreground, 7, "%-7.7s", zip);
}

void show_field(const RecordField& f, const uint8_t* record, int foreground) {
    char value[64] = {};
    if (!is_header_record(record)) field_value(record, f.slot, value);
    if (f.slot.offset == kZip.offset) {
        show_zip(value, foreground);
        return;
    }
    set_cursor(f.row, f.column);
    put_cells(f.width, ' ', foreground, 7);
    char format[16];
    std::snprintf(format, sizeof format, "%%-%d.%ds", f.width, f.width);
    if (f.picture) picture_print(f.picture, foreground, 7, format, value);
    else screen_printf(foreground, 7, format, value);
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
    for (const RecordField& f : kRecordFields)
        show_field(f, record, f.index == app().active_index ? 4 : 1);
}

void show_record_field(FieldSlot slot, int foreground) {
    for (const RecordField& f : kRecordFields)
        if (f.slot.offset == slot.offset) show_field(f, app().working_record, foreground);
}
