// The rest of a long walk along one index of a SQLite keyed file, read at the speed of the
// file: the rows after a position are read once in the order they lie in the file (rowid
// order), sorted in runs of bounded memory by the index's order (key bytes, then sequence),
// the runs spilled to an unnamed temporary file, and handed out merged. A walk along the index
// itself reads a random page of the table for every record; this reads each page once.
//
// Invariants:
//  1. The rows handed out are exactly those the index holds after the start position (key
//     not NULL, (key, sequence) greater), in (key, sequence) order, as one read transaction saw
//     them: the scan is one statement, stepped to its end before the first row is handed out.
//  2. Memory stays within kRunBytes for the run being sorted plus kReadBuffer for each run
//     being merged; the temporary file holds the rest and is gone when the walk ends.
//  3. start() either succeeds whole or fails having handed out nothing (a temporary file that
//     cannot be made or written, a statement that fails): the caller then walks the index.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/keyed/keyed_currency.h"

namespace keyed::detail {

class SortedWalk {
public:
    static constexpr size_t kRunBytes = 8u << 20;
    static constexpr size_t kReadBuffer = 128u << 10;

    ~SortedWalk();

    // Reads the rows of `scan` (columns id, size, data, key, sequence, in rowid order; a
    // statement not yet stepped) that come after (`key`, `sequence`) in the index. Null when
    // the walk cannot be made (invariant 3). `scan` is reset on return.
    // `run_bytes` (kRunBytes unless a test says otherwise) bounds the run sorted in memory.
    static std::unique_ptr<SortedWalk> start(sqlite3_stmt* scan, const uint8_t* key, int key_n,
                                             int64_t sequence, bool variable, int64_t fixed_size,
                                             size_t run_bytes = kRunBytes);

    // The next row (valid until the next call), the end of the walk, or a temporary file that
    // could not be read back.
    enum class Next { kRow, kEnd, kFailed };
    Next next(StoredRow& row);

    // The temporary files' directory: TMPDIR, else /tmp. Tests point it elsewhere.
    static std::string temporary_directory();

    struct Entry;
    struct Run;

private:
    SortedWalk() = default;
    bool add(sqlite3_stmt* scan, bool variable, int64_t fixed_size);
    bool spill();
    bool open_spill();
    bool prepare_merge();

    // The run being built, or the one run held when nothing was spilled.
    std::vector<uint8_t> arena_;
    std::vector<Entry> entries_;
    size_t held_next_ = 0;  // the next entry of the held run to hand out
    size_t run_bytes_ = kRunBytes;
    bool spilled_ = false;
    int fd_ = -1;
    int64_t file_size_ = 0;
    std::vector<std::unique_ptr<Run>> runs_;
    std::vector<Run*> heap_;  // runs being merged, the least current entry first
    Run* taken_ = nullptr;    // the run whose entry was handed out last
};

}  // namespace keyed::detail
