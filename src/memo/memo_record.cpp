// The memo record's time field and its trailing lines.
#include "memo/memo_record.h"

#include <cstring>

#include "platform/host/little_endian.h"

// Converts a memo record between its edited form, with NULs in unused lines, and its stored form,
// with blanks in the trailing ones, and handles its save time. memo_write fills a copy, not the
// buffer.
uint32_t memo_time(const uint8_t* record) { return le::read32(record + kMemoTimeOffset); }

void memo_set_time(uint8_t* record, uint32_t seconds) {
    le::write32(record + kMemoTimeOffset, seconds);
}

void memo_fill_trailing_lines(uint8_t* record) {
    for (int line = kMemoLineCount - 1; line > 0; --line) {
        char* text = memo_line(record, line);
        if (text[0] != '\0') break;
        std::memset(text, ' ', kMemoLineSize);
    }
}

void memo_clear_trailing_lines(uint8_t* record) {
    for (int line = kMemoLineCount - 1; line > 0; --line) {
        char* text = memo_line(record, line);
        // A terminated line has its NUL here, so a blank marks a filled line;
        // memo_force_terminators would erase that mark and must run afterwards.
        if (text[kMemoLineSize - 1] != ' ') break;
        std::memset(text, 0, kMemoLineSize);
    }
}

void memo_force_terminators(uint8_t* record) {
    record[kMemoTo.offset + kMemoTo.size - 1] = 0;
    record[kMemoSubject.offset + kMemoSubject.size - 1] = 0;
    for (int line = 0; line < kMemoLineCount; ++line) memo_line(record, line)[kMemoLineLength] = 0;
}
