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
