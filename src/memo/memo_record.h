// The memo record: the unit kept in a memo file and held in the memo buffer while it is edited.
//
//   OFFSET SIZE FIELD
//        0   16 To: the recipient's last name, NUL-terminated (at most 15 characters); the key
//       16   31 Subject, NUL-terminated (at most 30 characters)
//       47    4 time of the last save: seconds since 1 January 1970, unsigned, little-endian
//       51 3800 50 lines of 76 bytes: at most 75 characters and a terminating NUL
// The first 51 bytes are the fixed part, the lines the variable part; every memo operation
// gives the record manager a data length of 3851.
//
// Fields are reached by offset on the byte array; the helpers below never read or write past a
// field's slot.
#pragma once
#include <cstdint>

#include "core/mailing_list.h"

constexpr int kMemoRecordLength = 3851;
constexpr int kMemoFixedLength = 51;
constexpr FieldSlot kMemoTo{0, 16};
constexpr FieldSlot kMemoSubject{16, 31};
constexpr int kMemoTimeOffset = 47;
constexpr int kMemoLinesOffset = 51;
constexpr int kMemoLineCount = 50;
constexpr int kMemoLineSize = 76;  // 75 characters and the NUL
constexpr int kMemoLineLength = kMemoLineSize - 1;
constexpr int kMemoSubjectLength = kMemoSubject.size - 1;
static_assert(kMemoLinesOffset + kMemoLineCount * kMemoLineSize == kMemoRecordLength);
static_assert(kMemoTimeOffset + 4 == kMemoLinesOffset);

// Line 0-49 of a memo record.
inline char* memo_line(uint8_t* record, int line) {
    return reinterpret_cast<char*>(record + kMemoLinesOffset + line * kMemoLineSize);
}
inline const char* memo_line(const uint8_t* record, int line) {
    return reinterpret_cast<const char*>(record + kMemoLinesOffset + line * kMemoLineSize);
}

uint32_t memo_time(const uint8_t* record);
void memo_set_time(uint8_t* record, uint32_t seconds);

// Before a write: from line 50 backwards, every empty line (first byte NUL) becomes 76 blanks,
// stopping at the first line that is not empty and never touching line 1, so that the record
// manager's blank truncation leaves them out of the stored record.
void memo_fill_trailing_lines(uint8_t* record);
// After a read: from line 50 backwards, every line whose 76th byte is a blank is cleared to
// NULs, stopping at the first line whose 76th byte is not a blank and never touching line 1.
void memo_clear_trailing_lines(uint8_t* record);
// After a read: the terminators of To, Subject and every line are forced, so that a record
// another program wrote can never make a later read run past a slot.
void memo_force_terminators(uint8_t* record);
