// The sorted walk of a SQLite keyed file's index: see sqlite_sorted_walk.h.
#include "platform/keyed/sqlite_sorted_walk.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace keyed::detail {

// A row of a run: where its key and stored bytes lie in the arena (or the read buffer).
struct SortedWalk::Entry {
    uint64_t prefix = 0;  // the key's first 8 bytes, big-endian, zeros after a shorter key
    int64_t id = 0;
    int64_t size = 0;
    int64_t sequence = 0;
    size_t offset = 0;  // the key bytes, then the stored bytes
    uint32_t key_n = 0;
    uint32_t stored_n = 0;
};

namespace {

// A spilled entry: id, size, sequence (8 bytes each), key_n, stored_n (4 bytes each), then the
// key and the stored bytes.
constexpr size_t kEntryHeader = 32;

uint64_t key_prefix(const uint8_t* key, uint32_t n) {
    uint64_t prefix = 0;
    for (uint32_t i = 0; i < 8; ++i) prefix = prefix << 8 | (i < n ? key[i] : 0);
    return prefix;
}

// (key, sequence) order: the key bytes as SQLite compares blobs (bytes, then the shorter
// first), then the sequence, then the id. Keys whose prefixes differ compare as their bytes
// would; equal prefixes are compared whole.
bool before(const uint8_t* a_key, uint32_t a_n, const SortedWalk::Entry& a, const uint8_t* b_key,
            uint32_t b_n, const SortedWalk::Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int c = std::memcmp(a_key, b_key, std::min(a_n, b_n));
    if (c != 0) return c < 0;
    if (a_n != b_n) return a_n < b_n;
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return a.id < b.id;
}

void put64(uint8_t* at, int64_t value) { std::memcpy(at, &value, sizeof value); }
void put32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }
int64_t get64(const uint8_t* at) {
    int64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
uint32_t get32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool write_all(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

}  // namespace

// A spilled run being merged: its part of the temporary file and the entry it stands on.
struct SortedWalk::Run {
    int fd = -1;
    int64_t at = 0;   // the next byte of the file to read
    int64_t end = 0;  // where the run ends in the file
    std::vector<uint8_t> buffer;
    size_t used = 0;   // bytes of the buffer read from the file
    size_t start = 0;  // where the current entry begins in the buffer
    Entry current;
    bool failed = false;

    const uint8_t* key() const { return buffer.data() + start + kEntryHeader; }

    // Makes `n` bytes from `start` on readable in the buffer; false at the run's end or on a
    // failed read.
    bool have(size_t n) {
        if (used - start >= n) return true;
        std::memmove(buffer.data(), buffer.data() + start, used - start);
        used -= start;
        start = 0;
        if (buffer.size() < n) buffer.resize(n);
        while (used < n && at < end) {
            const size_t want = std::min<int64_t>(buffer.size() - used, end - at);
            const ssize_t got = ::pread(fd, buffer.data() + used, want, at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                failed = true;
                return false;
            }
            used += static_cast<size_t>(got);
            at += got;
        }
        return used >= n;
    }

    // Steps onto the next entry (the first one when `first`); false at the run's end or on a
    // failed read.
    bool advance(bool first) {
        if (!first) start += kEntryHeader + current.key_n + current.stored_n;
        if (!have(kEntryHeader)) return false;
        const uint8_t* h = buffer.data() + start;
        current.id = get64(h);
        current.size = get64(h + 8);
        current.sequence = get64(h + 16);
        current.key_n = get32(h + 24);
        current.stored_n = get32(h + 28);
        if (!have(kEntryHeader + current.key_n + current.stored_n)) return false;
        current.prefix = key_prefix(key(), current.key_n);
        return true;
    }
};

namespace {

// The heap's order: the run whose entry comes first on top.
struct LaterRun {
    bool operator()(const SortedWalk::Run* a, const SortedWalk::Run* b) const {
        return before(b->key(), b->current.key_n, b->current, a->key(), a->current.key_n,
                      a->current);
    }
};

}  // namespace

SortedWalk::~SortedWalk() {
    if (fd_ >= 0) ::close(fd_);
}

std::string SortedWalk::temporary_directory() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

std::unique_ptr<SortedWalk> SortedWalk::start(sqlite3_stmt* scan, const uint8_t* key, int key_n,
                                              int64_t sequence, bool variable, int64_t fixed_size,
                                              size_t run_bytes) {
    std::unique_ptr<SortedWalk> walk(new SortedWalk);
    walk->run_bytes_ = run_bytes;
    walk->arena_.reserve(run_bytes + (64u << 10));
    const uint32_t from_n = static_cast<uint32_t>(key_n);
    Entry from;
    from.prefix = key_prefix(key, from_n);
    from.sequence = sequence;
    from.id = INT64_MAX;  // after every row of the start's key and sequence
    bool ok = true;
    int rc;
    while (ok && (rc = sqlite3_step(scan)) == SQLITE_ROW) {
        if (sqlite3_column_type(scan, 3) == SQLITE_NULL) continue;  // not in the index
        const auto* k = static_cast<const uint8_t*>(sqlite3_column_blob(scan, 3));
        const auto k_n = static_cast<uint32_t>(sqlite3_column_bytes(scan, 3));
        Entry row;
        row.prefix = key_prefix(k, k_n);
        row.sequence = sqlite3_column_int64(scan, 4);
        row.id = sqlite3_column_int64(scan, 0);
        if (!before(key, from_n, from, k, k_n, row)) continue;  // not after the start
        ok = walk->add(scan, variable, fixed_size);
    }
    if (ok && rc != SQLITE_DONE) ok = false;
    sqlite3_reset(scan);
    if (ok && walk->spilled_) ok = walk->spill() && walk->prepare_merge();
    else if (ok) {
        std::sort(walk->entries_.begin(), walk->entries_.end(),
                  [&a = walk->arena_](const Entry& x, const Entry& y) {
                      return before(a.data() + x.offset, x.key_n, x, a.data() + y.offset, y.key_n,
                                    y);
                  });
    }
    if (!ok) walk.reset();
    return walk;
}

// Adds the row `scan` stands on to the run being built, spilling it first when full.
bool SortedWalk::add(sqlite3_stmt* scan, bool variable, int64_t fixed_size) {
    const auto* k = static_cast<const uint8_t*>(sqlite3_column_blob(scan, 3));
    const auto k_n = static_cast<uint32_t>(sqlite3_column_bytes(scan, 3));
    const auto* stored = static_cast<const uint8_t*>(sqlite3_column_blob(scan, 2));
    const auto stored_n = static_cast<uint32_t>(sqlite3_column_bytes(scan, 2));
    if (!arena_.empty() && arena_.size() + k_n + stored_n > run_bytes_) {
        if (!spilled_ && !open_spill()) return false;
        spilled_ = true;
        if (!spill()) return false;
    }
    Entry e;
    e.prefix = key_prefix(k, k_n);
    e.id = sqlite3_column_int64(scan, 0);
    e.size = variable ? sqlite3_column_int64(scan, 1) : fixed_size;
    e.sequence = sqlite3_column_int64(scan, 4);
    e.offset = arena_.size();
    e.key_n = k_n;
    e.stored_n = stored_n;
    arena_.insert(arena_.end(), k, k + k_n);
    if (stored_n) arena_.insert(arena_.end(), stored, stored + stored_n);
    entries_.push_back(e);
    return true;
}

// An unnamed file in the temporary directory: gone from the directory from the start, and
// from the disk when it is closed.
bool SortedWalk::open_spill() {
    const std::string dir = temporary_directory();
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        std::string path = dir + "/penroster-walk-XXXXXX";
        fd_ = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd_ < 0) return false;
        ::unlink(path.c_str());
    }
    return true;
}

// Sorts the run being built and appends it to the temporary file.
bool SortedWalk::spill() {
    if (entries_.empty()) return true;
    std::sort(entries_.begin(), entries_.end(), [this](const Entry& x, const Entry& y) {
        return before(arena_.data() + x.offset, x.key_n, x, arena_.data() + y.offset, y.key_n, y);
    });
    auto run = std::make_unique<Run>();
    run->fd = fd_;
    run->at = file_size_;
    std::vector<uint8_t> out;
    out.reserve(kReadBuffer * 8);
    for (const Entry& e : entries_) {
        uint8_t h[kEntryHeader];
        put64(h, e.id);
        put64(h + 8, e.size);
        put64(h + 16, e.sequence);
        put32(h + 24, e.key_n);
        put32(h + 28, e.stored_n);
        out.insert(out.end(), h, h + kEntryHeader);
        const uint8_t* bytes = arena_.data() + e.offset;
        out.insert(out.end(), bytes, bytes + e.key_n + e.stored_n);
        if (out.size() >= kReadBuffer * 8) {
            if (!write_all(fd_, out.data(), out.size())) return false;
            file_size_ += static_cast<int64_t>(out.size());
            out.clear();
        }
    }
    if (!write_all(fd_, out.data(), out.size())) return false;
    file_size_ += static_cast<int64_t>(out.size());
    run->end = file_size_;
    runs_.push_back(std::move(run));
    entries_.clear();
    arena_.clear();
    return true;
}

bool SortedWalk::prepare_merge() {
    std::vector<uint8_t>().swap(arena_);  // the runs' buffers take its place
    std::vector<Entry>().swap(entries_);
    for (auto& run : runs_) {
        run->buffer.resize(kReadBuffer);
        if (run->advance(true)) heap_.push_back(run.get());
        else if (run->failed) return false;
    }
    std::make_heap(heap_.begin(), heap_.end(), LaterRun{});
    return true;
}

SortedWalk::Next SortedWalk::next(StoredRow& row) {
    const Entry* e = nullptr;
    const uint8_t* bytes = nullptr;
    if (!spilled_) {
        if (held_next_ >= entries_.size()) return Next::kEnd;
        e = &entries_[held_next_++];
        bytes = arena_.data() + e->offset;
    } else {
        // The run whose row was handed out last steps on now that the row has been taken.
        if (taken_) {
            std::pop_heap(heap_.begin(), heap_.end(), LaterRun{});
            heap_.pop_back();
            if (taken_->advance(false)) {
                heap_.push_back(taken_);
                std::push_heap(heap_.begin(), heap_.end(), LaterRun{});
            } else if (taken_->failed) {
                taken_ = nullptr;
                return Next::kFailed;
            }
            taken_ = nullptr;
        }
        if (heap_.empty()) return Next::kEnd;
        taken_ = heap_.front();
        e = &taken_->current;
        bytes = taken_->key();
    }
    row.id = e->id;
    row.size = e->size;
    row.sequence = e->sequence;
    row.key_bytes = bytes;
    row.key_n = static_cast<int>(e->key_n);
    row.stored = bytes + e->key_n;
    row.stored_n = static_cast<int>(e->stored_n);
    return Next::kRow;
}

}  // namespace keyed::detail
