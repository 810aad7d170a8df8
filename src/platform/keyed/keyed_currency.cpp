// The currency every keyed store keeps, and the checks and answers they share.
#include "platform/keyed/keyed_currency.h"

#include <cstring>

#include "platform/host/little_endian.h"

namespace keyed::detail {

void Currency::set(const FileDef& def, int key_number, const uint8_t* record, uint16_t length,
                   int64_t record_sequence, int64_t record_id) {
    const KeyDef& kd = def.keys[static_cast<size_t>(key_number)];
    key = key_number;
    // The key bytes are copied even for a null key, but `positioned` is then false, so they don't
    // count as an index position.
    positioned = !kd.is_null(record);
    std::memcpy(bytes.data(), record + kd.offset, static_cast<size_t>(kd.length));
    sequence = record_sequence;
    id = record_id;
    has_record = true;
    // Kept in stored form, trailing blanks cut where the file truncates, so same_stored can
    // compare it directly with a row's bytes.
    stored.assign(record, record + def.stored_length(record, length));
    size = def.record_size(length);
}

int Currency::take(const FileDef& def, int key_number, const StoredRow& row, uint8_t* data,
                   uint16_t& length, uint8_t* key_out) {
    const KeyDef& kd = def.keys[static_cast<size_t>(key_number)];
    // These bounds make the copies, the blank fill and the narrowing to 16 bits below valid. Only
    // a variable-length file may have fewer stored bytes than the record's size.
    const bool sound =
        row.key_bytes && row.key_n == kd.length && row.stored &&
        row.stored_n >= def.record_length && row.stored_n <= row.size && row.size <= UINT16_MAX &&
        row.id >= 1 && row.id <= UINT32_MAX &&
        (def.variable() || (row.stored_n == def.record_length && row.size == def.record_length));
    if (!sound) return kNotKeyedFile;
    // Both refusals come before the first write, so a failed take leaves the caller's buffers and
    // the currency as they were.
    if (row.size > length) return kDataBufferTooShort;
    std::memcpy(data, row.stored, static_cast<size_t>(row.stored_n));
    // With 100 bytes stored of a record of 120, bytes 100 to 119 become blanks.
    std::memset(data + row.stored_n, ' ', static_cast<size_t>(row.size - row.stored_n));
    length = static_cast<uint16_t>(row.size);
    std::memcpy(key_out, row.key_bytes, static_cast<size_t>(kd.length));
    key = key_number;
    std::memcpy(bytes.data(), row.key_bytes, static_cast<size_t>(kd.length));
    sequence = row.sequence;
    id = row.id;
    positioned = true;
    has_record = true;
    stored.assign(row.stored, row.stored + row.stored_n);
    size = row.size;
    return kOk;
}

bool Currency::same_stored(const uint8_t* other, size_t n) const {
    // The test for 0 keeps memcmp from getting the null pointer an empty vector may give.
    return n == stored.size() && (n == 0 || std::memcmp(other, stored.data(), n) == 0);
}

int write_refused(const FileDef& def, bool read_only, bool transaction_broken, uint16_t length) {
    if (read_only) return kAccessDenied;
    if (transaction_broken) return kTransactionError;
    if (length < def.record_length) return kDataBufferTooShort;
    return kOk;
}

// The caller must have checked that `area` holds the whole specification, 48 bytes for two keys;
// `length` is only set here, not tested.
int stat_answer(const FileDef& def, int64_t count, uint8_t* area, uint16_t& length) {
    if (count < 0 || count > UINT32_MAX) return kNotKeyedFile;
    std::memcpy(area, def.spec.data(), def.spec.size());
    le::write32(area + 6, static_cast<uint32_t>(count));
    length = static_cast<uint16_t>(def.spec.size());
    return kOk;
}

}  // namespace keyed::detail
