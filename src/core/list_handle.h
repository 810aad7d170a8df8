// A mailing list opened by its name for a walk of its contacts: the print jobs, the export, the
// query mode, the FILES window and the count after an insert or a remove read a list this way.
//
// Always true of a ListHandle:
//  1. It reads through a position block, a record buffer and a key buffer of its own. The
//     program's list position block, working record and key buffer are never read or written
//     by it, so walking or counting a list never moves the list's position: only the screens
//     that mean to move it (browsing, Edit, Add, Remove, Export's end) do.
//  2. No read gives the header record as a contact: first, next and the finds step over it at
//     once, in this file only (read_contact). Only go_to, which reads the record at a place
//     given, gives whatever stands there.
//  3. A record it gives is a whole mailing-list record: any record of another length (a keyed
//     file another program made) is refused with kStatusNotKeyedFile.
//  4. It is open exactly while is_open(); the destructor closes it, however the frame ends, a
//     run unwinding through it included.
//  5. A failed read leaves `record` as it was. The handle's position is on the last record the
//     record manager gave it (the header record, when the read stepped over it and found no
//     contact after it).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/list_call.h"
#include "core/mailing_list.h"
#include "platform/keyed/record_manager.h"

class ListHandle {
public:
    enum class Access {
        kReadOnly,  // gets only (open's key number -2)
        kNormal,    // an ordinary open, as loading a list opens it
    };

    ListHandle() = default;
    ~ListHandle();
    ListHandle(const ListHandle&) = delete;
    ListHandle& operator=(const ListHandle&) = delete;

    // Opens the list `name` (1-8 characters, no extension: "CLIENTS" opens CLIENTS.PRX) for
    // reads under key number `index`. A handle that is open is closed first. The status.
    int open(const char* name, int index, Access access = Access::kReadOnly);
    // Closes the list now (the destructor does it otherwise); nothing when it is not open.
    void close();
    bool is_open() const { return open_; }
    // The status of the last call made through the handle.
    int status() const { return status_; }

    // The key number the reads go by; set_index changes it for the reads that follow.
    int index() const { return index_; }
    void set_index(int index) { index_ = index; }

    // The first contact under the index, and the one after the last read.
    int first(uint8_t* record);
    int next(uint8_t* record);
    // The first contact whose key equals, is greater than or equal to, or is greater than
    // `key` (its first `length` bytes, at most the index's key length, zero-filled to it).
    int find_equal(const void* key, size_t length, uint8_t* record);
    int find_from(const void* key, size_t length, uint8_t* record);
    int find_after(const void* key, size_t length, uint8_t* record);
    // The record at `place` (get direct), header record or not: a place is a record's own.
    int go_to(const ListPlace& place, uint8_t* record);
    // Where the handle's position stands (get position): not known before a read.
    ListPlace place();

    // The contacts of the list: the record manager's total (stat) less the header record when
    // the list has one. The handle's position is left on the list's first record.
    int count(uint32_t& contacts);
    // The file comment: the Notes of the header record, the first record under Last Name; an
    // empty comment when the list has no header record. The status of reading that record
    // (kStatusEndOfFile for a file without any record).
    int comment(char (&out)[41]);
    // The file's specification and record total, as stat leaves them.
    int stat(uint8_t (&spec)[kFileSpecSize]);

private:
    int call(int operation, uint8_t* record, int index);
    int read_contact(int operation, uint8_t* record);
    int find(int operation, const void* key, size_t length, uint8_t* record);

    uint8_t block_[kPositionBlockSize] = {};
    uint8_t buffer_[kRecordLength] = {};  // every read lands here first (invariants 2, 5)
    uint8_t key_[kLongestKey + 1] = {};
    int index_ = kIndexLastName;
    int status_ = 0;
    bool open_ = false;
};
