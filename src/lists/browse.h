// Browsing and search through the loaded list in the order of the active index.
#pragma once
#include <cstdint>

#include "core/list_call.h"

// One record on (back); 1 when the end (start) had been reached, after the low beep.
// In raw mode they do nothing and return 0.
int next_record_step();
int previous_record_step();
// The SEARCH sub-menu (a file is loaded).
void search_menu();
// Prompts for a value of the active index and shows the first record at or after it (the
// last one of the index when none is); 0 when nothing was typed, 1 when a search was made.
int search_records();
// Puts the file's position on the working record under `index` (the first record of the
// index when the record's key there is null) and returns `index`. The status goes to
// last_status and is not shown; a failed call leaves the working record as it was.
int reposition(int index);
// Reads the record at `place` under `index` into the working record, which must hold that
// record's key value under `index`, and makes it the position; when it cannot be reached
// that way (deleted, not in that index, another key value, the header record), reposition.
// Returns `index`.
int reposition_at(const ListPlace& place, int index);
// For a record that has just left the active index (deleted, or its key there emptied), with
// its former key value in key_buffer: the position goes to the last record at or before that
// value, else to the first one after it, stepping over the header record. The status of the
// last call.
int position_near_key();

// Fills the light-bar menu's browsing hooks (Up, Down, PgUp, PgDn).
void browse_install();

// True when the list's position is on the header record, whatever the working record holds
// (a list without contacts shows an empty panel). The record is read back by its position
// into buffers of its own, so the working record and key_buffer stay as they are; when there
// is no position to read (raw mode, a lost position) the answer is false and the caller's own
// call reports why. `held`, when given, receives the record read back when it is a contact
// (kRecordLength bytes); otherwise it is left as it is.
bool list_position_on_header(uint8_t* held = nullptr);
