// The record-manager call every screen makes on the loaded list.
#pragma once
#include <cstdint>

#include "core/mailing_list.h"

// One call on the loaded list: list_position_block, the working record as data buffer with the
// record length 228, key_buffer and the given key number. The status also goes to last_status.
int list_call(int operation, int key_number);

// The error box for a failed call on the loaded list: an I/O error names the list's file.
int list_error_box(int code);

// Puts the list's position on the first contact under `key_number` (get first, and get next
// when that gives the header record), read into the working record. The status of the last
// call; when the index holds nothing but the header record, the working record holds it and
// the status is end of file.
int list_first_contact(int key_number);

// The place of the record the list's position stands on, kept to come back to that very
// record: among records with the same key value, get equal would reach the first of them.
struct ListPlace {
    bool known = false;
    uint32_t position = 0;  // the record manager's 4-byte record position
};
// Where the list's position stands now (get position); not known in raw mode or when the
// position stands on no record. The working record and key_buffer stay as they are.
ListPlace remember_list_place();

// A record read at a remembered place, held beside the list's own buffers until it is taken.
struct PlacedRecord {
    uint8_t record[kRecordLength] = {};
    uint8_t key[16] = {};  // as key_buffer
};
// Reads the record at `place` under key number `index` into `out` (get direct); the working
// record and key_buffer stay as they are. The status.
int read_list_place(const ListPlace& place, int index, PlacedRecord& out);
// Makes a record read at a place the working record, with its key, as the get would have.
void take_placed_record(const PlacedRecord& placed, int status);
