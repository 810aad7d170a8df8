// The mailing-list file: its file specification, its header record and its names.
#include "core/mailing_list.h"

#include <cstring>

#include "platform/host/little_endian.h"

namespace {

// name (cut to 8 characters) + extension + terminator
void manager_name(const char* file_name, const char* extension, char out[kManagerNameSize]) {
    size_t n = file_name ? strnlen(file_name, 8) : 0;
    std::memcpy(out, file_name, n);
    // The five bytes are the dot, three letters and the closing blank, so an eight-character name
    // fills the buffer exactly: 8 + 5 + 1 = 14.
    std::memcpy(out + n, extension, 5);  // ".PRX " or ".NTE "
    out[n + 5] = '\0';
}

std::string file_name_with(const char* file_name, const char* extension) {
    // The explicit length makes the cut: "CUSTOMERS" with ".PRX" becomes "CUSTOMER.PRX".
    std::string name(file_name ? file_name : "", file_name ? strnlen(file_name, 8) : 0);
    return name + extension;
}

}  // namespace

void field_set(uint8_t* record, FieldSlot slot, const char* text) {
    size_t n = text ? strnlen(text, static_cast<size_t>(slot.size - 1)) : 0;
    // Clearing the whole slot first removes the tail of a longer earlier text and supplies the
    // NUL. The text is copied only afterwards, so it must not point into this same slot.
    std::memset(record + slot.offset, 0, static_cast<size_t>(slot.size));
    std::memcpy(record + slot.offset, text, n);
}

std::string field_string(const uint8_t* record, FieldSlot slot) {
    const char* text = field_text(record, slot);
    return std::string(text, strnlen(text, static_cast<size_t>(slot.size)));
}

void build_file_spec(uint8_t spec[kFileSpecSize]) {
    std::memset(spec, 0, kFileSpecSize);
    le::write16(spec + 0, kRecordLength);
    le::write16(spec + 2, kPageSize);
    le::write16(spec + 4, kIndexCount);
    for (int k = 0; k < kIndexCount; ++k) {
        // Key blocks follow the 16-byte head: key 3 starts at 16 + 48 = 64 and ends at 80, the
        // full kFileSpecSize.
        uint8_t* key = spec + 16 + 16 * k;
        le::write16(key + 0, static_cast<uint16_t>(kIndexes[k].position));
        le::write16(key + 2, static_cast<uint16_t>(kIndexes[k].length));
        le::write16(key + 4, static_cast<uint16_t>(kIndexes[k].flags));
    }
}

uint32_t file_spec_record_total(const uint8_t spec[kFileSpecSize]) { return le::read32(spec + 6); }

void make_header_record(uint8_t record[kRecordLength], const char* comment) {
    std::memset(record, 0, kRecordLength);
    // Set after the clearing, which would wipe it; is_header_record looks for this mark.
    record[kKey.offset] = 1;
    field_set(record, kNotes, comment);
}

// This is the byte value 1, not the digit '1' (49), so a Key typed as "1" stays an ordinary
// record.
bool is_header_record(const uint8_t* record) { return record[kKey.offset] == 1; }

void list_manager_name(const char* file_name, char out[kManagerNameSize]) {
    manager_name(file_name, ".PRX ", out);
}
void memo_manager_name(const char* file_name, char out[kManagerNameSize]) {
    manager_name(file_name, ".NTE ", out);
}
std::string list_file_name(const char* file_name) { return file_name_with(file_name, ".PRX"); }
std::string memo_file_name(const char* file_name) { return file_name_with(file_name, ".NTE"); }
