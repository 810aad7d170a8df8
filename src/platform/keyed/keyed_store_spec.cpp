// The file specification of a keyed file: checked and parsed the same way when a file is
// created and every time one is opened, so a file whose stored specification is unsound never
// drives a size, an offset or a count.
#include <cstring>

#include "platform/host/little_endian.h"
#include "platform/keyed/keyed_store.h"
#include "platform/keyed/keyed_store_internal.h"

namespace keyed::detail {
namespace {

constexpr uint16_t kKnownKeyFlags = kKeyDuplicates | kKeyModifiable | kKeyNull;
constexpr uint16_t kKnownFileFlags = kFileVariable | kFileTruncate;

}  // namespace

int parse_spec(const uint8_t* spec, size_t length, FileDef& def) {
    if (!spec || length < static_cast<size_t>(kSpecHeaderSize)) return kDataBufferTooShort;
    FileDef out;
    out.record_length = le::read16(spec + 0);
    out.page_size = le::read16(spec + 2);
    int key_count = le::read16(spec + 4);
    out.flags = le::read16(spec + 10);
    if (key_count < 1 || key_count > kMaxKeys) return kNumberOfKeysError;
    size_t spec_size = kSpecHeaderSize + static_cast<size_t>(key_count) * kSpecKeySize;
    if (length < spec_size) return kDataBufferTooShort;
    if (out.page_size < 512 || out.page_size > 4096 || out.page_size % 512 != 0)
        return kPageSizeError;
    if (out.record_length < 1) return kCreationError;
    if (out.flags & ~kKnownFileFlags) return kCreationError;
    for (int k = 0; k < key_count; ++k) {
        const uint8_t* p = spec + kSpecHeaderSize + k * kSpecKeySize;
        KeyDef key;
        int position = le::read16(p + 0);
        key.length = le::read16(p + 2);
        key.flags = le::read16(p + 4);
        key.null_value = p[11];
        if (key.length < 1 || key.length > kMaxKeyLength) return kKeyLengthError;
        // Keys lie in the fixed part, which every record has whole.
        if (position < 1 || position + key.length - 1 > out.record_length) return kKeyPositionError;
        if (key.flags & ~kKnownKeyFlags) return kInconsistentKeyFlags;
        key.offset = position - 1;
        out.keys.push_back(key);
    }
    out.spec.assign(spec, spec + spec_size);
    std::memset(out.spec.data() + 6, 0,
                4);  // the record total is the file's, not the file specification's
    def = std::move(out);
    return kOk;
}

}  // namespace keyed::detail
