// The file the record-manager tests work on: laid out as the program's mailing lists are, so
// the suite tries the record manager on the shape it serves, without the program above it.
//   228-byte records of NUL-terminated text fields (Last at 0, Key at 16, First at 23, Company
//   at 34, City at 117, Zip at 141, Notes at 187, ...);
//   four keys: Last Name (position 1, 15 bytes, duplicates, modifiable), Key (17, 6), Company
//   (35, 15) and Zip Code (142, 5), the last three also null keys (all bytes 0);
//   the header record: all zero but Key's first byte (1) and the comment in Notes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/host/little_endian.h"

namespace contact_file {

constexpr int kRecordLength = 228;

struct FieldSlot {
    int offset;
    int size;  // bytes, the longest text plus its NUL
};

constexpr FieldSlot kLast{0, 16};
constexpr FieldSlot kKey{16, 7};
constexpr FieldSlot kFirst{23, 11};
constexpr FieldSlot kCompany{34, 31};
constexpr FieldSlot kCity{117, 21};
constexpr FieldSlot kZip{141, 11};
constexpr FieldSlot kNotes{187, 41};

constexpr int kIndexLastName = 0;
constexpr int kIndexKey = 1;
constexpr int kIndexCompany = 2;
constexpr int kIndexZipCode = 3;

struct KeyDef {
    int position;  // from 1
    int length;
    uint16_t flags;  // 1 duplicates, 2 modifiable, 8 null key
};
constexpr KeyDef kKeys[4] = {{1, 15, 3}, {17, 6, 11}, {35, 15, 11}, {142, 5, 11}};

// Copies `text` into the slot, cut to fit, the rest of the slot zero.
inline void field_set(uint8_t* record, FieldSlot slot, const char* text) {
    const size_t n = text ? strnlen(text, static_cast<size_t>(slot.size - 1)) : 0;
    std::memset(record + slot.offset, 0, static_cast<size_t>(slot.size));
    if (n) std::memcpy(record + slot.offset, text, n);
}

// The slot's text, read no further than the slot.
inline std::string field_string(const uint8_t* record, FieldSlot slot) {
    const char* text = reinterpret_cast<const char*>(record + slot.offset);
    return std::string(text, strnlen(text, static_cast<size_t>(slot.size)));
}

// The key value of a record under key `index`, as it stands in the record.
inline const uint8_t* index_key(const uint8_t* record, int index) {
    return record + kKeys[index].position - 1;
}

// The 80-byte file specification create takes and stat fills in: record length, page size
// 512, four keys; the record total at 6 (stat's answer). Little-endian.
constexpr int kFileSpecSize = 80;
inline void build_file_spec(uint8_t spec[kFileSpecSize]) {
    std::memset(spec, 0, kFileSpecSize);
    le::write16(spec + 0, kRecordLength);
    le::write16(spec + 2, 512);
    le::write16(spec + 4, 4);
    for (int k = 0; k < 4; ++k) {
        uint8_t* key = spec + 16 + 16 * k;
        le::write16(key + 0, static_cast<uint16_t>(kKeys[k].position));
        le::write16(key + 2, static_cast<uint16_t>(kKeys[k].length));
        le::write16(key + 4, kKeys[k].flags);
    }
}
inline uint32_t file_spec_record_total(const uint8_t spec[kFileSpecSize]) {
    return le::read32(spec + 6);
}

inline void make_header_record(uint8_t record[kRecordLength], const char* comment) {
    std::memset(record, 0, kRecordLength);
    record[kKey.offset] = 1;
    field_set(record, kNotes, comment);
}
inline bool is_header_record(const uint8_t* record) { return record[kKey.offset] == 1; }

// The record manager's name of NAME.PRX for create and open: "NAME.PRX " and a NUL.
constexpr int kManagerNameSize = 14;
inline void list_manager_name(const char* name, char out[kManagerNameSize]) {
    const size_t n = strnlen(name, 8);
    std::memcpy(out, name, n);
    std::memcpy(out + n, ".PRX ", 6);
}

}  // namespace contact_file
