// Mailing-list files for the store's screen tests, made with record_call directly: the file
// with its four indexes, the header record with its comment, then the contacts in the order
// given. load_list then makes one the loaded list as loading a file does (the first contact
// under the Last Name index in the working record), without going through the FILES window.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "platform/keyed/record_manager.h"
#include "support/contact_record.h"

// NAME.PRX with a position block of its own, as another run of the program holds a list.
struct ListFile {
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    uint16_t length = kRecordLength;

    explicit ListFile(const char* name) {
        list_manager_name(name, manager_name);
        name_key();
    }
    // The key buffer holding the manager's name of the file, as create and open take it.
    void name_key() {
        std::memset(key, 0, sizeof key);
        std::memcpy(key, manager_name, sizeof manager_name);
    }
    int open(int8_t mode) { return call(kOpOpen, nullptr, mode); }
    // One operation on a 228-byte record (or none) under key number `index`.
    int call(int operation, uint8_t* record, int8_t index = 0) {
        length = kRecordLength;
        return record_call(operation, block, record, length, key, index);
    }
    int close() { return call(kOpClose, nullptr); }

    char manager_name[kManagerNameSize];
};

// Creates NAME.PRX with its header record and the given 228-byte records, and closes it again.
inline void make_list_of(const char* name, const char* comment,
                         const std::vector<std::vector<uint8_t>>& records) {
    ListFile list(name);
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    uint16_t length = kFileSpecSize;
    ASSERT_EQ(record_call(kOpCreate, list.block, spec, length, list.key, 0), 0);
    list.name_key();
    ASSERT_EQ(list.open(1), 0);
    uint8_t header[kRecordLength];
    make_header_record(header, comment);
    ASSERT_EQ(list.call(kOpInsert, header), 0);
    for (const std::vector<uint8_t>& r : records) {
        std::vector<uint8_t> copy = r;
        copy.resize(kRecordLength);
        ASSERT_EQ(list.call(kOpInsert, copy.data()), 0) << field_string(copy.data(), kLast);
    }
    ASSERT_EQ(list.close(), 0);
}

// Creates NAME.PRX with its header record and the contacts, and closes it again.
inline void make_list(const char* name, const char* comment,
                      std::initializer_list<Contact> contacts) {
    std::vector<std::vector<uint8_t>> records;
    for (const Contact& c : contacts) records.push_back(contact_record(c));
    make_list_of(name, comment, records);
}

// Adds contacts to NAME.PRX in the order given, as another run of the program would.
inline void add_contacts(const char* name, const std::vector<Contact>& contacts) {
    ListFile list(name);
    ASSERT_EQ(list.open(1), 0);
    for (const Contact& contact : contacts) {
        std::vector<uint8_t> r = contact_record(contact);
        ASSERT_EQ(list.call(kOpInsert, r.data()), 0) << contact.last;
    }
    list.close();
}

// Reads the first contact with this Last name of an open list into `r` (get equal under the
// Last Name index).
inline void read_first_named(ListFile& list, const char* last, std::vector<uint8_t>& r) {
    r = contact_record({last});
    std::memset(list.key, 0, sizeof list.key);
    std::memcpy(list.key, index_key(r.data(), kIndexLastName),
                static_cast<size_t>(kIndexes[kIndexLastName].length));
    ASSERT_EQ(list.call(kOpGetEqual, r.data(), kIndexLastName), 0) << last;
}

// Removes the first contact with this Last name from NAME.PRX, as another run of the program
// would.
inline void remove_contact(const char* name, const char* last) {
    ListFile list(name);
    ASSERT_EQ(list.open(1), 0);
    std::vector<uint8_t> r;
    ASSERT_NO_FATAL_FAILURE(read_first_named(list, last, r));
    ASSERT_EQ(list.call(kOpDelete, r.data(), kIndexLastName), 0) << last;
    list.close();
}

// Sets the Company of the first contact with this Last name in NAME.PRX, as another run of the
// program saves an edit.
inline void change_company(const char* name, const char* last, const char* company) {
    ListFile list(name);
    ASSERT_EQ(list.open(1), 0);
    std::vector<uint8_t> r;
    ASSERT_NO_FATAL_FAILURE(read_first_named(list, last, r));
    field_set(r.data(), kCompany, company);
    ASSERT_EQ(list.call(kOpUpdate, r.data(), kIndexLastName), 0) << last;
    list.close();
}

// Opens NAME.PRX as the loaded list: raw mode off, the count, index 0, the first contact.
inline void load_list(const char* name, int count) {
    AppState& a = app();
    char manager_name[kManagerNameSize];
    list_manager_name(name, manager_name);
    uint16_t length = kRecordLength;
    std::memset(a.key_buffer, 0, sizeof a.key_buffer);
    std::memcpy(a.key_buffer, manager_name, sizeof manager_name);
    ASSERT_EQ(record_call(kOpOpen, a.list_position_block, nullptr, length, a.key_buffer, 1), 0);
    std::snprintf(a.current_file_name, sizeof a.current_file_name, "%s", name);
    a.raw_mode = 0;
    a.record_count = count;
    a.active_index = 0;
    length = kRecordLength;
    ASSERT_EQ(
        record_call(kOpGetFirst, a.list_position_block, a.working_record, length, a.key_buffer, 0),
        0);
    length = kRecordLength;
    record_call(kOpGetNext, a.list_position_block, a.working_record, length, a.key_buffer, 0);
}

// Every record of the list file in the order of `index` (header included), read with its own
// position block so the program's position stays where it is.
inline std::vector<std::vector<uint8_t>> list_records(const char* name, int index) {
    std::vector<std::vector<uint8_t>> out;
    ListFile list(name);
    if (list.open(-2) != 0) return out;
    std::vector<uint8_t> r(kRecordLength);
    for (int op = kOpGetFirst; list.call(op, r.data(), static_cast<int8_t>(index)) == 0;
         op = kOpGetNext)
        out.push_back(r);
    list.close();
    return out;
}

// The Last names of the contacts (header left out) in the order of `index`.
inline std::vector<std::string> list_last_names(const char* name, int index) {
    std::vector<std::string> out;
    for (const auto& r : list_records(name, index))
        if (!is_header_record(r.data())) out.push_back(field_string(r.data(), kLast));
    return out;
}
