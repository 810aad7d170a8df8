// The mailing-list record, its four indexes, the file specification and the header record.
//
// The record is 228 bytes: thirteen NUL-terminated text fields, each inside its slot.
//   OFFSET SIZE FIELD      LONGEST TEXT
//        0   16 Last       15
//       16    7 Key         6
//       23   11 First      10
//       34   31 Company    30
//       65   26 Address1   25
//       91   26 Address2   25
//      117   21 City       20
//      138    3 State       2
//      141   11 Zip        10
//      152   15 Phone #1   14
//      167    5 Ext         4
//      172   15 Phone #2   14
//      187   41 Notes      40
// Fields are reached by offset on the byte array, never through a struct laid over file data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kRecordLength = 228;

struct FieldSlot {
    int offset;
    int size;  // slot bytes, the longest text plus its NUL
};

constexpr FieldSlot kLast{0, 16};
constexpr FieldSlot kKey{16, 7};
constexpr FieldSlot kFirst{23, 11};
constexpr FieldSlot kCompany{34, 31};
constexpr FieldSlot kAddress1{65, 26};
constexpr FieldSlot kAddress2{91, 26};
constexpr FieldSlot kCity{117, 21};
constexpr FieldSlot kState{138, 3};
constexpr FieldSlot kZip{141, 11};
constexpr FieldSlot kPhone1{152, 15};
constexpr FieldSlot kExt{167, 5};
constexpr FieldSlot kPhone2{172, 15};
constexpr FieldSlot kNotes{187, 41};

// The field's text inside a record (NUL-terminated within its slot when the record is sound).
inline char* field_text(uint8_t* record, FieldSlot slot) {
    return reinterpret_cast<char*>(record + slot.offset);
}
inline const char* field_text(const uint8_t* record, FieldSlot slot) {
    return reinterpret_cast<const char*>(record + slot.offset);
}

// Copies `text` into the field's slot, cut to the slot's longest text, and zeroes the rest of
// the slot (an empty Company or Key is then a null key).
void field_set(uint8_t* record, FieldSlot slot, const char* text);
// The field's text, read no further than its slot even when the record lacks the NUL.
std::string field_string(const uint8_t* record, FieldSlot slot);

// The four indexes, by key number. Positions count from 1 as the record manager expects.
constexpr int kIndexCount = 4;
constexpr int kIndexLastName = 0;
constexpr int kIndexKey = 1;
constexpr int kIndexCompany = 2;
constexpr int kIndexZipCode = 3;
constexpr int kLongestKey = 15;

struct IndexDef {
    const char* name;  // as the SEARCH INDEX slot shows it
    int position;      // from 1
    int length;
    uint16_t flags;  // 1 duplicates, 2 modifiable, 8 null key (all bytes 0)
};

constexpr IndexDef kIndexes[kIndexCount] = {
    {"Last Name", 1, 15, 3},
    {"Key      ", 17, 6, 11},
    {"Company  ", 35, 15, 11},
    {"Zip Code ", 142, 5, 11},
};

// The key value of a record under an index: its key-length bytes as they stand in the record.
inline const uint8_t* index_key(const uint8_t* record, int index) {
    return record + kIndexes[index].position - 1;
}

// The file specification handed to create, and the layout stat returns:
//   OFFSET SIZE VALUE
//        0    2 record length 228
//        2    2 page size 512
//        4    2 number of indexes 4
//        6    4 number of records (0 at creation; filled in by stat)
//       10    2 file flags 0
//       12    4 0
//  16+16*k   16 key k: position (2), length (2), flags (2), 5 bytes 0, null value 0, 4 bytes 0
// All values little-endian; every byte not named is 0.
constexpr int kFileSpecSize = 80;
constexpr int kPageSize = 512;
void build_file_spec(uint8_t spec[kFileSpecSize]);
// The record total a stat left in the area.
uint32_t file_spec_record_total(const uint8_t spec[kFileSpecSize]);

// The header record, the first record of every file: all zero but the first byte of Key (1)
// and Notes, which holds the file comment (cut to 40 characters).
void make_header_record(uint8_t record[kRecordLength], const char* comment);
// True for a record whose Key starts with the byte 1: browsing, deletion, label printing and
// export step over it.
bool is_header_record(const uint8_t* record);

// File names. `file_name` is the list's name without extension (1-8 characters; longer is
// cut to 8). The record manager's names for open and create end with its blank terminator.
constexpr int kManagerNameSize = 14;                                        // 8 + ".PRX " + NUL
void list_manager_name(const char* file_name, char out[kManagerNameSize]);  // "CLIENTS.PRX "
void memo_manager_name(const char* file_name, char out[kManagerNameSize]);  // "CLIENTS.NTE "
std::string list_file_name(const char* file_name);                          // "CLIENTS.PRX"
std::string memo_file_name(const char* file_name);                          // "CLIENTS.NTE"
