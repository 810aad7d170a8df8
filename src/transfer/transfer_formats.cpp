// The export and import text formats: writers and parsers on code page 437 bytes.
#include "transfer/transfer_formats.h"

#include <cstring>

namespace {

// Turns contact records into export text and import lines back into records. On export,
// write_export_record sends SDF to the fixed-column writer and takes the other formats through the
// slots that selected_fields picked. On import, parse_sdf_line cuts by column, while
// parse_selected_line calls parse_value once for each slot; both store through store_value.
// Nothing is kept between calls. The lines carry no field names, so a file must be read with the
// same selection and order it was written with.
constexpr const char* kExtensions[kExportFormatCount] = {".SDF", ".MLR", ".DEL", ".ASC"};
constexpr char kLineEnd[] = "\r\n";
constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr uint8_t kHeaderMark = 1;

// The last byte of a slot is kept for the NUL: a slot of 31 bytes holds 30 characters.
int field_width(FieldSlot slot) { return slot.size - 1; }

std::string_view field_view(const uint8_t* record, FieldSlot slot) {
    const char* text = field_text(record, slot);
    // The length is bounded by the slot, so a field without a NUL does not run into the next one.
    // The view points into the record and is good only while the record is.
    return std::string_view(text, strnlen(text, static_cast<size_t>(slot.size)));
}

void write_quoted(std::string& out, std::string_view value) {
    out.push_back(kQuote);
    for (const char c : value) {
        if (c == kQuote) out.push_back(kQuote);
        out.push_back(c);
    }
    out.push_back(kQuote);
}

// One pass over the value (find_first_of with a set looks the set up again for every byte).
bool needs_quotes(std::string_view value) {
    for (const char c : value)
        if (c == kQuote || c == kComma || c == '\r' || c == '\n') return true;
    return false;
}

// Stores `value` in the field: cut to the field's width, NUL-terminated, the rest zero.
void store_value(uint8_t* record, FieldSlot slot, std::string_view value) {
    const size_t width = static_cast<size_t>(field_width(slot));
    const size_t length = value.size() < width ? value.size() : width;
    // Clearing the whole slot first supplies the NUL, since at most size - 1 bytes follow, and
    // wipes the tail of a longer old value. So `value` must not point into this same slot.
    std::memset(record + slot.offset, 0, static_cast<size_t>(slot.size));
    std::memcpy(record + slot.offset, value.data(), length);
}

}  // namespace

const FieldSlot kSdfFields[kSdfFieldCount] = {kCompany, kAddress1, kAddress2, kCity,   kState,
                                              kZip,     kPhone1,   kExt,      kPhone2, kNotes,
                                              kKey,     kLast,     kFirst};

void write_delimited_value(std::string& out, std::string_view value) {
    if (needs_quotes(value)) write_quoted(out, value);
    else out.append(value);
}

const char* format_extension(int format) {
    return format >= 0 && format < kExportFormatCount ? kExtensions[format] : "";
}

SelectedFields selected_fields(const LabelFormat& format) {
    SelectedFields fields;
    auto add = [&fields](FieldSlot slot) {
        // With every flag set the adds come to 3 + 3 + 2 + 1 + 2 + 1 + 1 + 2 = 15, exactly
        // kMostSelectedValues. A further field needs a larger array, or the last ones are dropped
        // here.
        if (fields.count < kMostSelectedValues) fields.slots[fields.count++] = slot;
    };
    const int* flags = format.field_flags;
    if (flags[kLabelCompany]) add(kCompany);
    if (flags[kLabelAddress1]) add(kAddress1);
    if (flags[kLabelAddress2]) add(kAddress2);
    if (flags[kLabelCityStZip]) {
        add(kCity);
        add(kState);
        add(kZip);
    }
    // City, State and Zip can be selected twice. Both copies are written, and on reading the later
    // value overwrites the earlier.
    if (flags[kLabelCityState]) {
        add(kCity);
        add(kState);
    }
    if (flags[kLabelZip]) add(kZip);
    if (flags[kLabelPhone1]) {
        add(kPhone1);
        add(kExt);
    }
    if (flags[kLabelPhone2]) add(kPhone2);
    if (flags[kLabelNotes]) add(kNotes);
    add(kLast);
    add(kFirst);
    return fields;
}

void write_padded(std::string& out, std::string_view text, int width) {
    // A negative width would turn into a huge size_t below.
    if (width < 0) width = 0;
    const size_t w = static_cast<size_t>(width);
    if (text.size() > w) text = text.substr(0, w);
    out.append(text);
    // The cut above keeps text.size() at or below w, so the subtraction cannot wrap.
    out.append(w - text.size(), ' ');
}

void write_sdf_record(std::string& out, const uint8_t* record) {
    for (const FieldSlot& slot : kSdfFields)
        write_padded(out, field_view(record, slot), field_width(slot));
    out.append(kLineEnd);
}

void write_export_record(std::string& out, int format, const uint8_t* record,
                         const SelectedFields& fields) {
    // SDF has its own fixed field list and ignores `fields`.
    if (format == kFormatSdf) {
        write_sdf_record(out, record);
        return;
    }
    for (int i = 0; i < fields.count; ++i) {
        const std::string_view value = field_view(record, fields.slots[i]);
        switch (format) {
            case kFormatMailMerge:
                if (i > 0) out.push_back(kComma);
                write_quoted(out, value);
                break;
            case kFormatDelimited:
                if (i > 0) out.push_back(kComma);
                write_delimited_value(out, value);
                break;
            default:  // ASCII
                out.append(value);
                out.append(kLineEnd);
                break;
        }
    }
    // ASCII has already ended the line after each value, an empty one included; one more line end
    // here would add a blank line to every record.
    if (format != kFormatAscii) out.append(kLineEnd);
}

void trim_trailing_blanks(char* text) {
    if (!text) return;
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

void parse_sdf_line(std::string_view line, uint8_t* record) {
    size_t position = 0;
    for (const FieldSlot& slot : kSdfFields) {
        // A short line leaves the remaining fields as the record held them. With 40 characters,
        // company takes 30, address 1 takes 10, and the loop stops at position 40.
        if (position >= line.size()) break;
        const std::string_view value =
            line.substr(position, static_cast<size_t>(field_width(slot)));
        position += value.size();
        store_value(record, slot, value);
        trim_trailing_blanks(field_text(record, slot));
    }
    // A contact whose Key began with the mark could pass for the list's header record, so the
    // whole slot is emptied.
    if (record[kKey.offset] == kHeaderMark) std::memset(record + kKey.offset, 0, kKey.size);
}

size_t parse_value(std::string_view line, size_t position, uint8_t* record, FieldSlot slot) {
    const size_t width = static_cast<size_t>(field_width(slot));
    char value[kRecordLength];  // no field is wider
    size_t length = 0;
    auto take = [&](char c) {
        // Characters beyond the width are dropped but still consumed, so the returned position
        // stays right for the next value. The test also keeps `value` from overflowing.
        if (length < width) value[length++] = c;
    };
    size_t i = position;
    if (i < line.size() && line[i] == kQuote) {
        // For "5"" pipe",x the doubled quote gives one quote, the quote at index 9 closes, and the
        // value is 5" pipe; the comma at 10 is skipped and 11 returned. Without a closing quote
        // the rest of the line, commas included, is the value.
        for (++i; i < line.size(); ++i) {
            if (line[i] != kQuote) {
                take(line[i]);
            } else if (i + 1 < line.size() && line[i + 1] == kQuote) {
                take(kQuote);
                ++i;
            } else {
                ++i;  // the closing quote
                break;
            }
        }
    }
    // Reads a whole unquoted value, or whatever stands between a closing quote and the comma.
    for (; i < line.size() && line[i] != kComma; ++i) take(line[i]);
    if (i < line.size()) ++i;  // the comma that ends the value
    store_value(record, slot, std::string_view(value, length));
    return i;
}

// Fields the line does not reach are left untouched. That includes the one after a comma ending
// the line, because the position then equals the line's size.
void parse_selected_line(std::string_view line, uint8_t* record, const SelectedFields& fields) {
    size_t position = 0;
    for (int i = 0; i < fields.count && position < line.size(); ++i)
        position = parse_value(line, position, record, fields.slots[i]);
}
