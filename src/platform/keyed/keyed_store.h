// The keyed store: the record manager's files, behind one narrow interface so that a second
// store can stand beside the SQLite one without touching the program.
//
// A keyed file holds records of a fixed part (the record length) and, in a variable-length
// file, a variable part after it. Its file specification, given at creation and stored in the
// file, drives everything:
//   OFFSET SIZE MEANING
//        0    2 record length (the fixed part), little-endian
//        2    2 page size (kept, not used)
//        4    2 number of keys, 1-24
//        6    4 number of records (ignored at creation; filled in by stat)
//       10    2 file flags: 1 variable-length records, 2 blank truncation
//       12    4 reserved
//  16+16*k   16 key k: position from 1 (2), length (2), flags (2: 1 duplicates, 2 modifiable,
//               8 null key), 4 bytes not used, key type (1: 0 string), null value (1), 4 reserved
//
// What is always true of a keyed file:
//  1. Each key is an index over (key bytes, sequence). Key bytes compare as memcmp; equal keys
//     come in the order their records were inserted; a record whose key changes goes after the
//     duplicates of its new value; one whose key is unchanged keeps its place.
//  2. A null key (flag 8, every byte equal to the null value) leaves the record out of that index.
//  3. Every change outside begin/end is one transaction, committed before the call returns.
//  4. A failed call changes nothing: not the file, not the currency, not the caller's buffers.
//
// An open file keeps the currency of the position block that opened it: the key number, the
// key bytes and sequence reached, and the record reached. Next and previous continue from it.
// It also keeps the record reached as this open last read or wrote it (its stored size and
// bytes): an update or delete reads the record again inside its own write and, when another
// program changed it meanwhile, changes nothing and answers kRecordChanged.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace keyed {

// The record manager's status codes.
enum Status : int {
    kOk = 0,
    kInvalidOperation = 1,
    kIoError = 2,
    kNoOpen = 3,
    kKeyNotFound = 4,
    kDuplicateKey = 5,
    kInvalidKeyNumber = 6,
    kDifferentKeyNumber = 7,
    kInvalidPositioning = 8,
    kEndOfFile = 9,
    kModifiableError = 10,
    kInvalidFileName = 11,
    kFileNotFound = 12,
    kDiskFull = 18,
    kKeyBufferTooShort = 21,
    kDataBufferTooShort = 22,
    kPositionBlockError = 23,
    kPageSizeError = 24,
    kCreationError = 25,
    kNumberOfKeysError = 26,
    kKeyPositionError = 27,
    kKeyLengthError = 29,
    kNotKeyedFile = 30,
    kTransactionError = 36,
    kNestedTransaction = 37,
    kEndWithoutBegin = 39,
    kCloseInTransaction = 41,
    kInvalidRecordAddress = 43,
    kNullKeyPath = 44,
    kInconsistentKeyFlags = 45,
    kAccessDenied = 46,
    kTooManyFiles = 47,
    kKeyTypeError = 49,
    kFileExists = 59,
    // An update or delete found the current record changed by another program since this open
    // read it: nothing was changed.
    kRecordChanged = 80,
    // Another program holds the file and did not let go within the busy wait (about a second).
    kFileBusy = 85,
};

// The gets, named by what they reach.
enum class Get {
    Equal,         // the first record whose key equals the value
    Next,          // the record after the currency
    Previous,      // the record before the currency
    Greater,       // the first record whose key is above the value
    GreaterEqual,  // the first record whose key is at or above the value
    Less,          // the last record whose key is below the value
    LessEqual,     // the last record whose key is at or below the value
    First,
    Last,
};

constexpr int kMaxKeys = 24;
constexpr int kMaxKeyLength = 255;
constexpr int kSpecHeaderSize = 16;
constexpr int kSpecKeySize = 16;

// One open keyed file and its currency. Every operation returns a Status.
// REQUIRES: `key_out` holds at least the key's length; `data` holds `length` bytes.
class KeyedFile {
public:
    virtual ~KeyedFile() = default;

    // The record in `data`; `length` is its length (at least the record length).
    virtual int insert(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) = 0;
    // Replaces the current record.
    virtual int update(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) = 0;
    // Deletes the current record; next and previous still continue from where it stood.
    virtual int erase() = 0;
    // `key_value` is read for Equal, Greater..LessEqual. On entry `length` is the room in
    // `data`; on success it is the record's length.
    virtual int get(Get op, int key, const uint8_t* key_value, uint8_t* data, uint16_t& length,
                    uint8_t* key_out) = 0;
    // The current record's position, valid for get_direct until the record is deleted.
    virtual int get_position(uint32_t& position) = 0;
    // Reads the record at `position` and makes it the currency under `key`.
    virtual int get_direct(uint32_t position, int key, uint8_t* data, uint16_t& length,
                           uint8_t* key_out) = 0;
    // The file specification with the number of records; `length` in: room, out: bytes written.
    virtual int stat(uint8_t* area, uint16_t& length) = 0;
    virtual int begin_transaction() = 0;
    virtual int end_transaction() = 0;
    virtual int abort_transaction() = 0;
    virtual bool in_transaction() const = 0;
    // The length of key `key`, or 0 for a key number the file does not have.
    virtual int key_length(int key) const = 0;
    // A long run of inserts of about `expected` records begins, outside a transaction: the
    // file may build its indexes once at end_bulk_load (sorted) instead of at every insert.
    // Everything above stays true meanwhile (gets only slower), every change still commits
    // as it would, and a load that never ends (the program killed) leaves the indexes to be
    // built again by the next writable open. A store without such a mode only checks that no
    // transaction is open.
    virtual int begin_bulk_load(uint32_t expected) {
        static_cast<void>(expected);
        return in_transaction() ? kNestedTransaction : kOk;
    }
    // Builds again what begin_bulk_load set aside, outside a transaction; kOk when nothing was.
    virtual int end_bulk_load() { return in_transaction() ? kTransactionError : kOk; }
};

// One file of a store, as the DOS directory shows it.
struct StoredFile {
    std::string name;  // the DOS name, upper case: "CLIENTS.PRX"
    bool read_only = false;
    uint64_t size = 0;     // bytes the file takes, as far as the store can tell
    int64_t modified = 0;  // seconds since 1970
    // The number of records, or -1 when the store cannot tell it without opening the file.
    int64_t record_count = -1;
};

// A store of keyed files: the files of one program directory, named by their DOS names.
// A name is a plain 8.3 DOS name in upper case ("CLIENTS.PRX"); the caller has checked it, and
// a store refuses anything else with kInvalidFileName. Every call returns a Status.
class KeyedStore {
public:
    virtual ~KeyedStore() = default;
    // Creates a file from a file specification of `length` bytes. An existing file of that
    // name is replaced, unless `keep_existing` (then kFileExists).
    virtual int create(const std::string& name, const uint8_t* spec, uint16_t length,
                       bool keep_existing) = 0;
    // Opens an existing file (kFileNotFound when there is none); `read_only` opens it for gets
    // only.
    virtual int open(const std::string& name, bool read_only, std::unique_ptr<KeyedFile>& file) = 0;
    // kOk when a file of that name exists, kFileNotFound when none does.
    virtual int exists(const std::string& name) = 0;
    // Removes a file: kFileNotFound when there is none, kAccessDenied when it is read-only.
    virtual int remove(const std::string& name) = 0;
    // The files whose names match `pattern`, an 11-byte DOS directory form with "?" wildcards
    // ("????????PRX"), in ascending order of name.
    virtual int list(const char pattern[11], std::vector<StoredFile>& files) = 0;
};

// Makes the store of the program directory given (a host path). The record manager asks its
// factory for the store once, and again only when the program directory changes.
using StoreFactory = std::unique_ptr<KeyedStore> (*)(const std::string& program_directory);

// True for the names of the program's keyed files, the lists (*.PRX) and their memos
// (*.NTE): the DOS directory asks the store for these, and the host for every other name.
bool is_keyed_file_name(const std::string& name);

}  // namespace keyed
