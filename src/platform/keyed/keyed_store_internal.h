// Inside the keyed stores: the parsed file specification every store checks files by, and the
// SQLite store's file-system seam. Only the stores' own sources include this.
#pragma once
#include <cstdint>
#include <vector>

namespace keyed::detail {

constexpr uint16_t kKeyDuplicates = 1;
constexpr uint16_t kKeyModifiable = 2;
constexpr uint16_t kKeyNull = 8;
constexpr uint16_t kFileVariable = 1;
constexpr uint16_t kFileTruncate = 2;

struct KeyDef {
    int offset = 0;  // from 0 in the record (the file specification counts from 1)
    int length = 0;
    uint16_t flags = 0;
    uint8_t null_value = 0;

    bool duplicates() const { return flags & kKeyDuplicates; }
    bool modifiable() const { return flags & kKeyModifiable; }
    // True when the record's bytes of this key make it a null key, left out of the index.
    bool is_null(const uint8_t* record) const {
        if (!(flags & kKeyNull)) return false;
        for (int i = 0; i < length; ++i)
            if (record[offset + i] != null_value) return false;
        return true;
    }
};

struct FileDef {
    int record_length = 0;  // the fixed part
    int page_size = 0;
    uint16_t flags = 0;
    std::vector<KeyDef> keys;
    std::vector<uint8_t> spec;  // the file specification as given, 16 + 16 * keys bytes

    bool variable() const { return flags & kFileVariable; }
    bool truncates() const { return variable() && (flags & kFileTruncate); }
    // The length a record of `length` bytes is stored as having: its own in a variable-length
    // file, the record length in a fixed one.
    int record_size(uint16_t length) const { return variable() ? length : record_length; }
    // How many of its bytes are stored: the trailing blanks of the variable part are cut off
    // when the file truncates blanks.
    int stored_length(const uint8_t* data, uint16_t length) const {
        if (!variable()) return record_length;
        int n = length;
        if (truncates())
            while (n > record_length && data[n - 1] == ' ') --n;
        return n;
    }
};

// Checks and parses a file specification; returns a Status (kOk, or why it is refused).
int parse_spec(const uint8_t* spec, size_t length, FileDef& def);

// The VFS every SQLite keyed file is opened through: the host's, with the write-failure seam.
const char* store_vfs_name();

}  // namespace keyed::detail
