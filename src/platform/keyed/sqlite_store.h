// The SQLite keyed store: one database per keyed file in the program directory, WAL journal.
// A commit is synchronous=NORMAL unless PENROSTER_SYNC=full: a killed process loses nothing
// reported done either way; a power cut may cost the last commits under NORMAL (never the
// file), none under FULL, which syncs the log at every commit. The knobs below are its own;
// another store has none of them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/keyed/keyed_store.h"

namespace keyed {

// The SQLite store of the program directory given: the default of the record manager. It
// reads PENROSTER_SYNC when it is made.
std::unique_ptr<KeyedStore> make_sqlite_store(const std::string& program_directory);

// Whether PENROSTER_SYNC asks for a sync at every commit: "full", in any case; unset, empty or
// "normal" is the default. Any other value is refused: `valid` is false, and the default holds.
bool keyed_store_full_sync(bool* valid = nullptr);

// Releases the read snapshots of every open file (a get next that walks on reuses a live
// statement, which holds one). Called while the program waits for a key, so that another
// program's changes are seen on the next call and the journal can be checkpointed.
void keyed_store_idle();

// How long a call waits for a file another program holds before it answers kFileBusy.
void keyed_store_set_busy_wait(int milliseconds);

// How many get nexts in a row a read-only open makes along its index before the rest of the
// walk is read in the file's order and sorted (20,000 and a sixteenth of the file unless told),
// and the bytes sorted in memory at a time before a run goes to the temporary file (8 MiB).
// Tests set them low to walk small files that way. For the opens made after the call.
void keyed_store_set_walk_after(int64_t steps, size_t run_bytes = 8u << 20);

// Runs a full integrity check on a keyed file (not open in this process for writing).
// Returns true when the database is whole; `report` holds the first problem otherwise.
bool keyed_store_check(const std::string& host_path, std::string& report);

// How many keys of a keyed file (not open in this process for writing) have no index now: a
// bulk load that never ended leaves them out until the next writable open builds them. -1
// when the file cannot be read.
int keyed_store_missing_indexes(const std::string& host_path);

// After `writes_left` more successful writes to keyed-store files, every write fails with "disk
// full" (or an I/O error), until called again with a negative count: a failure plan of the
// host calls (host_faults.h) that counts the store's writes only, and replaces any plan set.
void keyed_store_fail_writes(int writes_left, bool disk_full);

// The power-cut simulation, for a test's child process: from now on every write to a keyed
// file, its journal or its log waits in memory until the file is synced (reads see it), and at
// the `at_write`-th write the power goes: every write not yet synced is lost, that one is torn
// in half when `tear`, and the process ends at once with status 0.
void keyed_store_simulate_power_cut(int64_t at_write, bool tear);

}  // namespace keyed
