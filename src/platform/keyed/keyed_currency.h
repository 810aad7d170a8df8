// The currency of an open keyed file, kept the same way by every store: the record a get, an
// insert or an update left current, the index position next and previous go on from, and the
// record as this open last read or wrote it, which an update or delete must still find stored.
// Only the stores' own sources include this.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/keyed/keyed_store.h"
#include "platform/keyed/keyed_store_internal.h"

namespace keyed::detail {

// A record as a store's row gives it back, not yet checked.
struct StoredRow {
    int64_t id = 0;
    int64_t size = 0;                 // the record's length
    int64_t sequence = 0;             // its place among equal keys of the index read
    const uint8_t* stored = nullptr;  // the stored bytes, trailing blanks perhaps cut off
    int stored_n = 0;
    const uint8_t* key_bytes = nullptr;  // its key of the index read
    int key_n = 0;
};

struct Currency {
    // positioned: the key bytes and sequence of `key` are an index position that next and
    // previous continue from. has_record: `id` is the current record.
    bool positioned = false;
    bool has_record = false;
    int key = 0;
    std::array<uint8_t, kMaxKeyLength> bytes{};
    int64_t sequence = 0;
    int64_t id = 0;
    // The current record as this open last read or wrote it: its size and stored bytes.
    std::vector<uint8_t> stored;
    int64_t size = 0;

    // `record` of `length` bytes, just written as record `id` with `sequence` under index
    // `key`, is current; a null key leaves no index position.
    void set(const FileDef& def, int key, const uint8_t* record, uint16_t length, int64_t sequence,
             int64_t id);
    // Checks a row read under index `key`, gives it to the caller's buffers with the blanks a
    // truncating file cut off put back, and makes it current. kNotKeyedFile for a row no store
    // writes (what the file says is checked before it becomes a size), kDataBufferTooShort.
    int take(const FileDef& def, int key, const StoredRow& row, uint8_t* data, uint16_t& length,
             uint8_t* key_out);
    // Whether stored bytes are the current record's as this open read them.
    bool same_stored(const uint8_t* bytes, size_t n) const;
};

// The status refusing a write of `length` bytes to an open file, or kOk.
int write_refused(const FileDef& def, bool read_only, bool transaction_broken, uint16_t length);

// Stat's answer: the file specification with the record count, in the caller's area.
int stat_answer(const FileDef& def, int64_t count, uint8_t* area, uint16_t& length);

}  // namespace keyed::detail
