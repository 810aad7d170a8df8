// The record manager: decodes record_call, keeps the table of open files and the position
// blocks that name them, and hands each operation to the keyed store.
//
// A position block, as open writes it:
//   OFFSET SIZE MEANING
//        0    4 "PRXp", the mark of an opened block
//        4    4 slot of the open-file table, little-endian
//        8    8 open number of that slot, little-endian
//       16  112 zero
// Invariants:
//  1. A block names a file only when the mark is there, the slot is inside the table, and the
//     slot holds an open file with the same open number. Open numbers never repeat in a run, so
//     a block that was closed, copied before a close, or left from before a stop names nothing.
//  2. The currency of an open file lives in the table (in the keyed file), never in the block,
//     so no byte of the block becomes an index or a size unchecked.
//  3. An open file keeps the store that opened it alive, so a store made again for another
//     program directory never pulls a store from under an open file.
#include "platform/keyed/record_manager.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/little_endian.h"
#include "platform/keyed/sqlite_store.h"

namespace {

constexpr uint8_t kBlockMark[4] = {'P', 'R', 'X', 'p'};
constexpr size_t kMaxOpenFiles = 64;
constexpr size_t kMaxNameLength = 79;  // a DOS path of 80 bytes with its NUL

struct OpenFile {
    uint64_t open_number = 0;
    std::unique_ptr<keyed::KeyedFile> file;
    std::shared_ptr<keyed::KeyedStore> store;  // invariant 3
};

struct RecordManager {
    std::vector<OpenFile> files;
    uint64_t next_open_number = 1;  // not reset with the table (invariant 1)
    keyed::StoreFactory factory = keyed::make_sqlite_store;
    std::shared_ptr<keyed::KeyedStore> store;  // made by `factory` for `store_directory`
    std::string store_directory;
};

RecordManager& manager() {
    static RecordManager m;
    return m;
}

// The open file a position block names, or null (invariant 1).
OpenFile* file_of(const uint8_t* block) {
    if (!block || std::memcmp(block, kBlockMark, sizeof kBlockMark) != 0) return nullptr;
    uint32_t slot = le::read32(block + 4);
    RecordManager& m = manager();
    if (slot >= m.files.size()) return nullptr;
    OpenFile& f = m.files[slot];
    if (!f.file || f.open_number != le::read64(block + 8)) return nullptr;
    return &f;
}

void close_file(OpenFile& f) {
    f.file.reset();
    f.store.reset();
    f.open_number = 0;
}

// The store of the program directory, made again when the directory has changed.
const std::shared_ptr<keyed::KeyedStore>& current_store() {
    RecordManager& m = manager();
    if (!m.store || m.store_directory != dos::home()) {
        m.store = m.factory(dos::home());
        m.store_directory = dos::home();
    }
    return m.store;
}

// The DOS name in a key buffer, ended by a blank or a NUL, as the store names it: without
// drive and root, in upper case ("c:\clients.prx" is "CLIENTS.PRX").
int name_of(const void* key_buffer, std::string& name) {
    if (!key_buffer) return keyed::kInvalidFileName;
    const char* text = static_cast<const char*>(key_buffer);
    size_t n = 0;
    while (n <= kMaxNameLength && text[n] != ' ' && text[n] != '\0') ++n;
    if (n == 0 || n > kMaxNameLength) return keyed::kInvalidFileName;
    const std::string given(text, n);
    if (!dos::valid_name(given.c_str()) || !dos::strip_root(given.c_str(), name))
        return keyed::kInvalidFileName;
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return keyed::kOk;
}

int open_call(uint8_t* block, const void* key_buffer, int8_t key_number) {
    if (!block) return keyed::kPositionBlockError;
    std::string name;
    if (int st = name_of(key_buffer, name)) return st;
    RecordManager& m = manager();
    std::shared_ptr<keyed::KeyedStore> store = current_store();
    std::unique_ptr<keyed::KeyedFile> file;
    if (int st = store->open(name, key_number == -2, file)) return st;
    // Reopening a block that still names a file closes that file (and its slot is reused).
    if (OpenFile* old = file_of(block)) {
        if (old->file->in_transaction()) old->file->abort_transaction();
        close_file(*old);
    }
    size_t slot = 0;
    while (slot < m.files.size() && m.files[slot].file) ++slot;
    if (slot == kMaxOpenFiles) return keyed::kTooManyFiles;
    if (slot == m.files.size()) m.files.emplace_back();
    OpenFile& f = m.files[slot];
    f.file = std::move(file);
    f.store = std::move(store);
    f.open_number = m.next_open_number++;
    std::memset(block, 0, kPositionBlockSize);
    std::memcpy(block, kBlockMark, sizeof kBlockMark);
    le::write32(block + 4, static_cast<uint32_t>(slot));
    le::write64(block + 8, f.open_number);
    return keyed::kOk;
}

int create_call(const void* data, uint16_t data_length, const void* key_buffer, int8_t key_number) {
    std::string name;
    if (int st = name_of(key_buffer, name)) return st;
    if (!data) return keyed::kDataBufferTooShort;
    return current_store()->create(name, static_cast<const uint8_t*>(data), data_length,
                                   key_number == -1);
}

keyed::Get get_of(int operation) {
    switch (operation) {
        case kOpGetEqual: return keyed::Get::Equal;
        case kOpGetNext: return keyed::Get::Next;
        case kOpGetPrevious: return keyed::Get::Previous;
        case kOpGetGreater: return keyed::Get::Greater;
        case kOpGetGreaterEqual: return keyed::Get::GreaterEqual;
        case kOpGetLess: return keyed::Get::Less;
        case kOpGetLessEqual: return keyed::Get::LessEqual;
        case kOpGetFirst: return keyed::Get::First;
        default: return keyed::Get::Last;
    }
}

// The operations on an open file.
int file_call(int operation, OpenFile& f, uint8_t* data, uint16_t& data_length, uint8_t* key,
              int8_t key_number) {
    keyed::KeyedFile& file = *f.file;
    const bool uses_key = operation == kOpInsert || operation == kOpUpdate ||
                          (operation >= kOpGetEqual && operation <= kOpGetLast) ||
                          operation == kOpGetDirect;
    if (uses_key) {
        if (file.key_length(key_number) == 0) return keyed::kInvalidKeyNumber;
        if (!key) return keyed::kKeyBufferTooShort;
    }
    const uint16_t room = data ? data_length : 0;
    switch (operation) {
        case kOpClose:
            if (file.in_transaction()) return keyed::kCloseInTransaction;
            close_file(f);
            return keyed::kOk;
        case kOpInsert:
            if (!data) return keyed::kDataBufferTooShort;
            return file.insert(data, data_length, key_number, key);
        case kOpUpdate:
            if (!data) return keyed::kDataBufferTooShort;
            return file.update(data, data_length, key_number, key);
        case kOpDelete: return file.erase();
        case kOpGetEqual:
        case kOpGetNext:
        case kOpGetPrevious:
        case kOpGetGreater:
        case kOpGetGreaterEqual:
        case kOpGetLess:
        case kOpGetLessEqual:
        case kOpGetFirst:
        case kOpGetLast: {
            uint16_t length = room;
            int st = file.get(get_of(operation), key_number, key, data, length, key);
            if (st == keyed::kOk) data_length = length;
            return st;
        }
        case kOpStat: {
            uint16_t length = room;
            int st = file.stat(data, length);
            if (st == keyed::kOk) data_length = length;
            return st;
        }
        case kOpGetPosition: {
            if (room < 4) return keyed::kDataBufferTooShort;
            uint32_t position = 0;
            int st = file.get_position(position);
            if (st != keyed::kOk) return st;
            le::write32(data, position);
            data_length = 4;
            return keyed::kOk;
        }
        case kOpGetDirect: {
            if (room < 4) return keyed::kDataBufferTooShort;
            uint16_t length = room;
            int st = file.get_direct(le::read32(data), key_number, data, length, key);
            if (st == keyed::kOk) data_length = length;
            return st;
        }
        case kOpBeginTransaction: return file.begin_transaction();
        case kOpEndTransaction: return file.end_transaction();
        case kOpAbortTransaction: return file.abort_transaction();
        default: return keyed::kInvalidOperation;
    }
}

int dispatch(int operation, void* position_block, void* data, uint16_t& data_length,
             void* key_buffer, int8_t key_number) {
    uint8_t* block = static_cast<uint8_t*>(position_block);
    switch (operation) {
        case kOpOpen: return open_call(block, key_buffer, key_number);
        case kOpCreate: return create_call(data, data_length, key_buffer, key_number);
        case kOpStop: record_manager_reset(); return keyed::kOk;
        default: break;
    }
    if (operation < 0 || operation > kOpStop) return keyed::kInvalidOperation;
    OpenFile* f = file_of(block);
    if (!f) return keyed::kNoOpen;
    int st = file_call(operation, *f, static_cast<uint8_t*>(data), data_length,
                       static_cast<uint8_t*>(key_buffer), key_number);
    if (operation == kOpClose && st == keyed::kOk) std::memset(block, 0, kPositionBlockSize);
    return st;
}

}  // namespace

int record_call(int operation, void* position_block, void* data, uint16_t& data_length,
                void* key_buffer, int8_t key_number) {
    try {
        return dispatch(operation, position_block, data, data_length, key_buffer, key_number);
    } catch (const std::bad_alloc&) {
        return keyed::kIoError;
    } catch (...) {
        return keyed::kIoError;
    }
}

int record_bulk_load(void* position_block, bool begin, uint32_t expected) {
    try {
        OpenFile* f = file_of(static_cast<const uint8_t*>(position_block));
        if (!f) return keyed::kNoOpen;
        return begin ? f->file->begin_bulk_load(expected) : f->file->end_bulk_load();
    } catch (...) {
        return keyed::kIoError;
    }
}

void record_manager_reset() {
    RecordManager& m = manager();
    for (OpenFile& f : m.files) {
        if (f.file && f.file->in_transaction()) f.file->abort_transaction();
        close_file(f);
    }
    m.files.clear();
}

void record_manager_set_store(keyed::StoreFactory factory) {
    RecordManager& m = manager();
    m.factory = factory ? factory : keyed::make_sqlite_store;
    m.store.reset();
    m.store_directory.clear();
}

keyed::KeyedStore& record_manager_store() { return *current_store(); }
