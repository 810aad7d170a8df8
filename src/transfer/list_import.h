// An import into a list named on the command line, without the screen: the list opened (and
// created when it does not exist) in a position block of its own, the contacts of a
// ContactReader added in batches, duplicates left out on request.
//
// Invariants:
//  1. The inserts go in transactions of kImportBatch contacts; a batch is committed whole or
//     not at all. `stored` counts only contacts whose batch is committed.
//  2. A batch the list refuses because another run holds it at that moment (status 85, the
//     record manager having waited a second) is given back and tried again, up to
//     kBusyRetries times, each said through `busy`; the contacts of the batch are kept in
//     memory meanwhile, so nothing is lost or doubled.
//  3. With `dry_run` nothing is written: the list is neither created nor opened for writing.
//  4. A duplicate is a contact whose Last, First, Company, Address1 and Zip equal (case and
//     blanks aside) those of one the list holds or of one read before it from the file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "transfer/contact_reader.h"

constexpr long kImportBatch = 10000;
constexpr int kBusyRetries = 30;

struct ListImportOptions {
    bool dry_run = false;
    bool skip_duplicates = false;
    // About how many contacts the file holds (on the high side): the store builds the list's
    // indexes once at the end when they are as many as the list holds.
    uint32_t expected = 0;
    // Called at the end of every batch with the contacts stored so far.
    std::function<void(long stored)> progress;
    // Called when the list is held by another run and the batch waits to be tried again.
    std::function<void(int attempt)> busy;
    // Called for a line that is not imported: its number and why.
    std::function<void(long line, const char* why)> refused;
    // With dry_run: each contact as it would be stored (the first few are shown).
    std::function<void(const uint8_t* record)> would_store;
};

struct ListImportResult {
    int status = 0;  // 0, or the record manager's status that ended the import
    bool created = false;
    bool read_failed = false;  // the file could not be read to its end
    long unstored = 0;         // contacts of a batch that could not be committed
};

// Imports the contacts `reader` gives into the list `name` (1-8 characters, no extension).
ListImportResult import_into_list(const std::string& name, ContactReader& reader,
                                  const ListImportOptions& options);

// The duplicate key of a contact (invariant 4).
std::string duplicate_key(const uint8_t* record);
