// The list handle: a mailing list opened by name on a position block of its own.
#include "core/list_handle.h"

#include <algorithm>
#include <cstring>

#include "platform/host/little_endian.h"

namespace {
constexpr int8_t kOpenReadOnly = -2;
constexpr int8_t kOpenNormal = 1;
constexpr size_t kCommentLength = 40;
}  // namespace

ListHandle::~ListHandle() { close(); }

int ListHandle::open(const char* name, int index, Access access) {
    // The handle has one position block, so a list still open on it must be closed before the
    // block is used again.
    close();
    char manager_name[kManagerNameSize];
    list_manager_name(name, manager_name);
    static_assert(sizeof manager_name <= sizeof key_);
    std::memset(key_, 0, sizeof key_);
    std::memcpy(key_, manager_name, sizeof manager_name);
    uint16_t length = kRecordLength;
    status_ = record_call(kOpOpen, block_, buffer_, length, key_,
                          access == Access::kReadOnly ? kOpenReadOnly : kOpenNormal);
    // The buffer held the file name for the open; it is cleared so that the name is not left
    // behind as a key value.
    std::memset(key_, 0, sizeof key_);
    open_ = status_ == kStatusOk;
    index_ = index;
    return status_;
}

void ListHandle::close() {
    if (!open_) return;
    open_ = false;
    // A close carries no data, hence the null buffer with length 0. Its result is dropped, and
    // status_ keeps the value it had before.
    uint16_t length = 0;
    record_call(kOpClose, block_, nullptr, length, key_, 0);
}

int ListHandle::call(int operation, uint8_t* record, int index) {
    uint16_t length = kRecordLength;
    status_ = record_call(operation, block_, record, length, key_, static_cast<int8_t>(index));
    // A keyed file of another record length is not a mailing list.
    if ((status_ == kStatusOk && length != kRecordLength) || status_ == kStatusDataBufferTooShort)
        status_ = kStatusNotKeyedFile;
    return status_;
}

// The one place the header record is stepped over. The read lands in the handle's buffer and
// reaches `record` only when it is a contact.
int ListHandle::read_contact(int operation, uint8_t* record) {
    int status = call(operation, buffer_, index_);
    if (status == kStatusOk && is_header_record(buffer_))
        status = call(kOpGetNext, buffer_, index_);
    if (status == kStatusOk) std::memcpy(record, buffer_, kRecordLength);
    return status;
}

int ListHandle::first(uint8_t* record) { return read_contact(kOpGetFirst, record); }

int ListHandle::next(uint8_t* record) { return read_contact(kOpGetNext, record); }

int ListHandle::find(int operation, const void* key, size_t length, uint8_t* record) {
    std::memset(key_, 0, sizeof key_);
    const size_t key_length =
        index_ >= 0 && index_ < kIndexCount ? static_cast<size_t>(kIndexes[index_].length) : 0;
    // The smaller length keeps the copy inside the index's key. With a key length of 10 and 3
    // bytes given, 3 are copied and 7 stay zero; an index outside the table has length 0, so the
    // search key is all zeros.
    std::memcpy(key_, key, std::min(length, key_length));
    return read_contact(operation, record);
}

int ListHandle::find_equal(const void* key, size_t length, uint8_t* record) {
    return find(kOpGetEqual, key, length, record);
}

int ListHandle::find_from(const void* key, size_t length, uint8_t* record) {
    return find(kOpGetGreaterEqual, key, length, record);
}

int ListHandle::find_after(const void* key, size_t length, uint8_t* record) {
    return find(kOpGetGreater, key, length, record);
}

int ListHandle::go_to(const ListPlace& place, uint8_t* record) {
    if (!place.known) return status_ = kStatusInvalidPositioning;
    // Get direct takes the position from the start of the buffer and returns the record over it.
    // Using buffer_ keeps the caller's record unchanged when the read fails.
    le::write32(buffer_, place.position);
    if (call(kOpGetDirect, buffer_, index_) == kStatusOk)
        std::memcpy(record, buffer_, kRecordLength);
    return status_;
}

ListPlace ListHandle::place() {
    ListPlace place;
    // A local key leaves key_ as the last read set it, for the next call that goes on from there.
    uint8_t key[sizeof key_] = {};
    uint16_t length = kRecordLength;
    status_ =
        record_call(kOpGetPosition, block_, buffer_, length, key, static_cast<int8_t>(index_));
    if (status_ != kStatusOk) return place;
    place.known = true;
    place.position = le::read32(buffer_);
    return place;
}

int ListHandle::stat(uint8_t (&spec)[kFileSpecSize]) {
    std::memset(spec, 0, sizeof spec);
    uint8_t key[sizeof key_] = {};
    uint16_t length = kFileSpecSize;
    return status_ = record_call(kOpStat, block_, spec, length, key, 0);
}

int ListHandle::count(uint32_t& contacts) {
    uint8_t spec[kFileSpecSize];
    if (stat(spec) != kStatusOk) return status_;
    const uint32_t total = file_spec_record_total(spec);
    // An empty file is answered here, because get first would fail on it and a count of zero would
    // look like an error.
    if (total == 0) {
        contacts = 0;
        return status_;
    }
    // The header record is the file's first record under the Last Name index.
    if (call(kOpGetFirst, buffer_, kIndexLastName) != kStatusOk) return status_;
    // With a header record, a total of 25 gives 24 contacts; without one it stays 25. After a
    // failed call above, contacts is left unset.
    contacts = is_header_record(buffer_) ? total - 1 : total;
    return status_;
}

int ListHandle::comment(char (&out)[41]) {
    std::memset(out, 0, sizeof out);
    // At most 40 of the 41 cleared bytes are filled, so the text stays terminated. A first record
    // that is no header leaves the comment empty with an OK status.
    if (call(kOpGetFirst, buffer_, kIndexLastName) == kStatusOk && is_header_record(buffer_))
        std::memcpy(out, buffer_ + kNotes.offset, kCommentLength);
    return status_;
}
