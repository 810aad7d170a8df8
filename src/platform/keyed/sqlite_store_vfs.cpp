// The file-system seam under the keyed store: the host's SQLite VFS, passed through, except
// that every write and sync asks the failure plan (host_faults.h) first, so a test can make
// them fail with "disk full" or an I/O error. Every keyed file, its journal and its write-ahead
// log are opened through it.
//
// For the power-cut loop it can also stand for a disk that loses what was not synced: once
// keyed_store_simulate_power_cut is called, every write is held in memory (reads see it) and
// reaches the host file only when the file is synced, truncated or closed; at the chosen
// write the power goes: the held writes are lost, the one being written is torn in half when
// asked, and the process ends at once.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_faults.h"
#include "platform/keyed/keyed_store_internal.h"
#include "platform/keyed/sqlite_store.h"

namespace keyed::detail {
namespace {

constexpr const char* kVfsName = "penroster-keyed";

sqlite3_vfs g_vfs;
sqlite3_vfs* g_host = nullptr;

// The power-cut simulation: off (0), or the count of writes until the power goes.
int64_t g_writes_to_cut = 0;
bool g_tear = false;

// A write not yet synced, in the order it was made.
struct HeldWrite {
    sqlite3_int64 offset;
    std::string bytes;
};

// The host's file follows this header in the same allocation (szOsFile covers both).
struct SeamFile {
    sqlite3_file base;
    sqlite3_file* host;
    std::vector<HeldWrite>* held;  // the power-cut simulation's unsynced writes, or null
};

SeamFile* seam_of(sqlite3_file* file) { return reinterpret_cast<SeamFile*>(file); }
sqlite3_file* host_of(sqlite3_file* file) { return seam_of(file)->host; }

// Writes what is held to the host file, in order, and forgets it.
int release_held(sqlite3_file* f) {
    SeamFile* seam = seam_of(f);
    if (!seam->held) return SQLITE_OK;
    int rc = SQLITE_OK;
    for (const HeldWrite& w : *seam->held) {
        if (rc != SQLITE_OK) break;
        rc = seam->host->pMethods->xWrite(seam->host, w.bytes.data(),
                                          static_cast<int>(w.bytes.size()), w.offset);
    }
    seam->held->clear();
    return rc;
}

int seam_close(sqlite3_file* f) {
    release_held(f);
    delete seam_of(f)->held;
    seam_of(f)->held = nullptr;
    return host_of(f)->pMethods->xClose(host_of(f));
}
int seam_file_size(sqlite3_file* f, sqlite3_int64* size) {
    const int rc = host_of(f)->pMethods->xFileSize(host_of(f), size);
    if (rc == SQLITE_OK && seam_of(f)->held)
        for (const HeldWrite& w : *seam_of(f)->held)
            *size = std::max<sqlite3_int64>(*size, w.offset + static_cast<int64_t>(w.bytes.size()));
    return rc;
}
int seam_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    int rc = host_of(f)->pMethods->xRead(host_of(f), buffer, amount, offset);
    const std::vector<HeldWrite>* held = seam_of(f)->held;
    if (!held || held->empty() || (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)) return rc;
    // The held writes over what the host holds, in the order they were made.
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (const HeldWrite& w : *held) {
        const sqlite3_int64 from = std::max(offset, w.offset);
        const sqlite3_int64 to = std::min<sqlite3_int64>(
            offset + amount, w.offset + static_cast<int64_t>(w.bytes.size()));
        if (from < to)
            std::memcpy(out + (from - offset), w.bytes.data() + (from - w.offset),
                        static_cast<size_t>(to - from));
    }
    sqlite3_int64 size = 0;
    if (rc == SQLITE_IOERR_SHORT_READ && seam_file_size(f, &size) == SQLITE_OK &&
        size >= offset + amount)
        rc = SQLITE_OK;
    return rc;
}
int seam_write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    if (int error = machine::host_fault_next(machine::kCallStoreWrite))
        return error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    SeamFile* seam = seam_of(f);
    if (g_writes_to_cut > 0) {
        if (--g_writes_to_cut == 0) {
            // The power goes: what was held never reaches the disk; half of this write does.
            if (g_tear && amount > 1)
                seam->host->pMethods->xWrite(seam->host, buffer, amount / 2, offset);
            _exit(0);
        }
        if (!seam->held) seam->held = new std::vector<HeldWrite>;
        seam->held->push_back(
            {offset, std::string(static_cast<const char*>(buffer), static_cast<size_t>(amount))});
        return SQLITE_OK;
    }
    if (int rc = release_held(f)) return rc;
    return seam->host->pMethods->xWrite(seam->host, buffer, amount, offset);
}
int seam_truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (int rc = release_held(f)) return rc;
    return host_of(f)->pMethods->xTruncate(host_of(f), size);
}
int seam_sync(sqlite3_file* f, int flags) {
    if (int error = machine::host_fault_next(machine::kCallStoreSync))
        return error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_FSYNC;
    if (int rc = release_held(f)) return rc;
    return host_of(f)->pMethods->xSync(host_of(f), flags);
}
int seam_lock(sqlite3_file* f, int level) { return host_of(f)->pMethods->xLock(host_of(f), level); }
int seam_unlock(sqlite3_file* f, int level) {
    return host_of(f)->pMethods->xUnlock(host_of(f), level);
}
int seam_check_reserved(sqlite3_file* f, int* out) {
    return host_of(f)->pMethods->xCheckReservedLock(host_of(f), out);
}
int seam_file_control(sqlite3_file* f, int op, void* arg) {
    return host_of(f)->pMethods->xFileControl(host_of(f), op, arg);
}
int seam_sector_size(sqlite3_file* f) { return host_of(f)->pMethods->xSectorSize(host_of(f)); }
int seam_device_characteristics(sqlite3_file* f) {
    return host_of(f)->pMethods->xDeviceCharacteristics(host_of(f));
}
int seam_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    sqlite3_file* h = host_of(f);
    if (h->pMethods->iVersion < 2) return SQLITE_IOERR;
    return h->pMethods->xShmMap(h, page, size, extend, out);
}
int seam_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* h = host_of(f);
    if (h->pMethods->iVersion < 2) return SQLITE_IOERR;
    return h->pMethods->xShmLock(h, offset, n, flags);
}
void seam_shm_barrier(sqlite3_file* f) {
    sqlite3_file* h = host_of(f);
    if (h->pMethods->iVersion >= 2) h->pMethods->xShmBarrier(h);
}
int seam_shm_unmap(sqlite3_file* f, int delete_flag) {
    sqlite3_file* h = host_of(f);
    if (h->pMethods->iVersion < 2) return SQLITE_OK;
    return h->pMethods->xShmUnmap(h, delete_flag);
}
int seam_fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* h = host_of(f);
    if (h->pMethods->iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return h->pMethods->xFetch(h, offset, amount, out);
}
int seam_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    sqlite3_file* h = host_of(f);
    if (h->pMethods->iVersion < 3) return SQLITE_OK;
    return h->pMethods->xUnfetch(h, offset, page);
}

const sqlite3_io_methods kSeamMethods = {
    3,
    seam_close,
    seam_read,
    seam_write,
    seam_truncate,
    seam_sync,
    seam_file_size,
    seam_lock,
    seam_unlock,
    seam_check_reserved,
    seam_file_control,
    seam_sector_size,
    seam_device_characteristics,
    seam_shm_map,
    seam_shm_lock,
    seam_shm_barrier,
    seam_shm_unmap,
    seam_fetch,
    seam_unfetch,
};

int seam_open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    SeamFile* seam = reinterpret_cast<SeamFile*>(file);
    seam->host = reinterpret_cast<sqlite3_file*>(seam + 1);
    seam->host->pMethods = nullptr;
    seam->held = nullptr;
    int rc = g_host->xOpen(g_host, name, seam->host, flags, out_flags);
    seam->base.pMethods = seam->host->pMethods ? &kSeamMethods : nullptr;
    return rc;
}

}  // namespace

const char* store_vfs_name() {
    if (!g_host) {
        sqlite3_initialize();
        g_host = sqlite3_vfs_find(nullptr);
        g_vfs = *g_host;  // the host's methods and its pAppData, which they rely on
        g_vfs.pNext = nullptr;
        g_vfs.zName = kVfsName;
        g_vfs.szOsFile = static_cast<int>(sizeof(SeamFile)) + g_host->szOsFile;
        g_vfs.xOpen = seam_open;
        sqlite3_vfs_register(&g_vfs, 0);
    }
    return kVfsName;
}

}  // namespace keyed::detail

namespace keyed {

void keyed_store_simulate_power_cut(int64_t at_write, bool tear) {
    detail::g_writes_to_cut = at_write > 0 ? at_write : 0;
    detail::g_tear = tear;
}

void keyed_store_fail_writes(int writes_left, bool disk_full) {
    if (writes_left < 0) return machine::host_fault_clear();
    machine::HostFault plan;
    plan.kinds = machine::kCallStoreWrite;
    plan.nth = static_cast<int64_t>(writes_left) + 1;
    plan.for_good = true;
    plan.error = disk_full ? ENOSPC : EIO;
    machine::host_fault_set(plan);
}

}  // namespace keyed
