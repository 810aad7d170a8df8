// DOS services (INT 21h) of the emulated PC: console input, drives, the disk transfer area,
// the current directory, delete, and the directory search.
//
// Drive C: is the program's directory and its root is always the current directory; no other
// drive exists (selecting one does nothing). A service that fails returns with carry set and
// the DOS error code in AX: 1 unknown function, 2 file not found, 3 path not found, 5 access
// denied, 15 invalid drive, 18 no more files.
//
// The program's keyed files (*.PRX, *.NTE) are the record manager's: the directory search and
// delete ask its store for them, wherever the store keeps them, and the host directory for
// every other name. So the program finds and deletes its lists the DOS way whatever the store.
//
// DOS's own variables live in machine memory, in the DOS data area at 0070:0000, as on a PC:
//
//   OFFSET SIZE MEANING
//   0x00     2 signature "DS" once set up; a fresh machine (all zeros) sets up on first call
//   0x02     2 offset of the disk transfer area
//   0x04     2 segment of the disk transfer area
//   0x06     1 1 when function 07h owes the scan code of an extended key
//   0x07     1 that scan code
//
// The 43-byte search area of 4Eh/4Fh (in the disk transfer area):
//
//   OFFSET SIZE MEANING
//   0        1 drive of the search (3 = C:)
//   1       11 the pattern in directory form (blank-padded, "?" wildcards)
//   12       1 attribute mask
//   13       2 index of the next entry in the name-sorted directory
//   15       4 reserved, zero
//   19       2 check word over bytes 0-18: 4Fh refuses an area 4Eh did not fill
//   21       1 attribute of the file found
//   22       2 time, DOS packed (hour << 11 | minute << 5 | second / 2), local time
//   24       2 date, DOS packed ((year - 1980) << 9 | month << 5 | day)
//   26       4 size in bytes
//   30      13 name, upper case, NUL-terminated
#include <errno.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/little_endian.h"
#include "platform/keyed/keyed_store.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"

namespace machine {
namespace {

constexpr uint32_t kDosData = 0x0700;    // 0070:0000
constexpr uint16_t kSignature = 0x5344;  // "DS"
constexpr uint32_t kDtaOffsetWord = kDosData + 2;
constexpr uint32_t kDtaSegmentWord = kDosData + 4;
constexpr uint32_t kPendingFlag = kDosData + 6;
constexpr uint32_t kPendingScan = kDosData + 7;

// The default disk transfer area: offset 80h of the program segment prefix.
constexpr uint16_t kPspSegment = 0x0FF0;
constexpr uint16_t kDefaultDtaOffset = 0x0080;

constexpr uint8_t kDriveC = 3;
constexpr int kErrorInvalidFunction = 1;
constexpr int kErrorInvalidDrive = 15;
constexpr int kErrorNoMoreFiles = 18;

// The store's status for the keyed files the last directory search listed.
int g_listing_status = 0;

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

constexpr size_t kSearchArea = 43;
constexpr size_t kSearchState = 21;
constexpr size_t kNameOffset = 30;
constexpr size_t kMaxPath = 128;  // longer than any DOS path; a longer text is refused

void set_up_dos_data() {
    if (peek_word(kDosData) == kSignature) return;
    poke_word(kDosData, kSignature);
    poke_word(kDtaOffsetWord, kDefaultDtaOffset);
    poke_word(kDtaSegmentWord, kPspSegment);
    poke_byte(kPendingFlag, 0);
    poke_byte(kPendingScan, 0);
}

uint32_t dta_address() { return linear(peek_word(kDtaSegmentWord), peek_word(kDtaOffsetWord)); }

void fail(Regs& regs, int code) {
    regs.carry = true;
    regs.ax = static_cast<uint16_t>(code);
}

// The NUL-terminated text at segment:offset; false when no NUL comes within kMaxPath bytes.
bool read_text(uint16_t segment, uint16_t offset, std::string& text) {
    text.clear();
    const uint32_t address = linear(segment, offset);
    for (size_t i = 0; i < kMaxPath; ++i) {
        if (address + i >= kMemorySize) return false;
        const char c = static_cast<char>(peek_byte(address + static_cast<uint32_t>(i)));
        if (c == '\0') return true;
        text.push_back(c);
    }
    return false;
}

// 07h: a key without echo. An extended key gives 0 now and its scan code on the next call.
void console_input(Regs& regs) {
    if (peek_byte(kPendingFlag)) {
        poke_byte(kPendingFlag, 0);
        regs.set_al(peek_byte(kPendingScan));
        return;
    }
    const uint16_t key = keyboard_wait_key();
    const uint8_t character = key & 0xFF;
    const uint8_t scan = key >> 8;
    // E0h with a scan code is an enhanced-keyboard key (the grey cursor keys); E0h alone is
    // the character alpha typed as such.
    if (character == 0 || (character == 0xE0 && scan != 0)) {
        poke_byte(kPendingFlag, 1);
        poke_byte(kPendingScan, scan);
        regs.set_al(0);
    } else {
        regs.set_al(character);
    }
}

// 3Bh: only the root of C: exists: "\", "C:", "C:\", ".", ".\" and their like.
void change_directory(Regs& regs) {
    std::string path;
    if (!read_text(regs.ds, regs.dx, path) || path.empty())
        return fail(regs, dos::kErrorPathNotFound);
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
        if (path[0] != 'C' && path[0] != 'c') return fail(regs, dos::kErrorPathNotFound);
        start = 2;
    }
    std::string rest = path.substr(start);
    if (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
    if (rest == "." || rest == ".\\") rest.clear();
    if (!rest.empty()) return fail(regs, dos::kErrorPathNotFound);
    regs.ax = 0;
}

// 47h: the current directory of drive DL (0 = default) without drive and leading "\": the
// root is the empty text.
void current_directory(Regs& regs) {
    if (regs.dl() != 0 && regs.dl() != kDriveC) return fail(regs, kErrorInvalidDrive);
    const char root[1] = {'\0'};
    write_block(linear(regs.ds, regs.si), root, 1);
    regs.ax = 0x0100;
}

// The DOS error of a store's answer to a delete.
int delete_error(int status) {
    switch (status) {
        case keyed::kFileNotFound: return dos::kErrorFileNotFound;
        case keyed::kInvalidFileName: return dos::kErrorPathNotFound;
        case keyed::kFileBusy: return dos::kErrorSharingViolation;
        default: return dos::kErrorAccessDenied;
    }
}

// 41h: deletes a file, and with it the SQLite side files of that name, so a new file of the
// same name never meets an old journal. A read-only file is refused, as DOS refuses it. A
// keyed file is the store's to delete.
void delete_file(Regs& regs) {
    std::string name, rest;
    if (!read_text(regs.ds, regs.dx, name)) return fail(regs, dos::kErrorPathNotFound);
    char form[11];
    if (dos::strip_root(name.c_str(), rest) && dos::directory_form(rest, false, form) &&
        keyed::is_keyed_file_name(rest)) {
        for (char& c : rest)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (int status = record_manager_store().remove(rest))
            return fail(regs, delete_error(status));
        regs.ax = 0;
        return;
    }
    std::string host_path;
    bool exists = false;
    if (int error = dos::resolve(name.c_str(), host_path, exists)) return fail(regs, error);
    if (!exists) return fail(regs, dos::kErrorFileNotFound);
    struct stat st {};
    if (stat(host_path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        return fail(regs, dos::kErrorAccessDenied);
    if (::unlink(host_path.c_str()) != 0)
        return fail(regs, errno == ENOENT ? dos::kErrorFileNotFound : dos::kErrorAccessDenied);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((host_path + suffix).c_str());
    regs.ax = 0;
}

uint16_t check_word(const uint8_t* state) {
    uint16_t sum = 0x4E4F;
    for (size_t i = 0; i < 19; ++i) sum = static_cast<uint16_t>((sum << 3 | sum >> 13) ^ state[i]);
    return sum;
}

// Directories only when the mask asks for them; the volume label only for a mask of 08h
// alone, and this drive has none.
bool wanted(const dos::DirectoryEntry& entry, uint8_t mask) {
    if (mask == kAttrVolume) return false;
    return !entry.directory || (mask & kAttrDirectory);
}

void pack_time(int64_t modified, uint16_t& time_word, uint16_t& date_word) {
    const time_t t = static_cast<time_t>(modified);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr || local.tm_year < 80) {
        time_word = 0;
        date_word = (1 << 5) | 1;  // 1 January 1980, the first date DOS can hold
        return;
    }
    if (local.tm_year > 80 + 127) {
        time_word = static_cast<uint16_t>(23 << 11 | 59 << 5 | 29);
        date_word = static_cast<uint16_t>(127 << 9 | 12 << 5 | 31);
        return;
    }
    time_word = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    date_word =
        static_cast<uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

// True when the extension part of a pattern can match `extension`.
bool extension_may_match(const char* pattern, const char* extension) {
    for (int i = 0; i < 3; ++i)
        if (pattern[8 + i] != '?' && pattern[8 + i] != extension[i]) return false;
    return true;
}

// The entries of C:\ a search with `pattern` and `mask` walks, sorted by name: the store's
// keyed files and the host's other entries. The host is not read when only keyed files can
// match (a search for "*.PRX" files).
std::vector<dos::DirectoryEntry> search_entries(const char* pattern, uint8_t mask) {
    std::vector<dos::DirectoryEntry> entries;
    std::vector<keyed::StoredFile> files;
    g_listing_status = keyed::kOk;
    if (extension_may_match(pattern, "PRX") || extension_may_match(pattern, "NTE"))
        g_listing_status = record_manager_store().list(pattern, files);
    if (g_listing_status == keyed::kOk) {
        for (const keyed::StoredFile& file : files) {
            if (!keyed::is_keyed_file_name(file.name)) continue;
            dos::DirectoryEntry entry;
            entry.name = file.name;
            entry.read_only = file.read_only;
            entry.size = file.size;
            entry.modified = file.modified;
            entries.push_back(std::move(entry));
        }
    }
    const bool keyed_only =
        std::memcmp(pattern + 8, "PRX", 3) == 0 || std::memcmp(pattern + 8, "NTE", 3) == 0;
    if (keyed_only && !(mask & kAttrDirectory)) return entries;
    const size_t store_count = entries.size();
    for (dos::DirectoryEntry& entry : dos::list_directory())
        if (entry.directory || !keyed::is_keyed_file_name(entry.name))
            entries.push_back(std::move(entry));
    // Both parts come sorted; a host directory of a keyed file's name gives way to the file.
    auto by_name = [](const dos::DirectoryEntry& x, const dos::DirectoryEntry& y) {
        return x.name < y.name;
    };
    auto same_name = [](const dos::DirectoryEntry& x, const dos::DirectoryEntry& y) {
        return x.name == y.name;
    };
    std::inplace_merge(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(store_count),
                       entries.end(), by_name);
    entries.erase(std::unique(entries.begin(), entries.end(), same_name), entries.end());
    return entries;
}

// Finds the first entry from `index` on that the search in `state` matches and fills the
// search area with it; false when there is none.
bool search_from(uint8_t* state, uint16_t index) {
    const char* pattern = reinterpret_cast<const char*>(state + 1);
    const uint8_t mask = state[12];
    const auto entries = search_entries(pattern, mask);
    for (size_t i = index; i < entries.size(); ++i) {
        const dos::DirectoryEntry& entry = entries[i];
        if (!wanted(entry, mask) || !dos::matches_form(pattern, entry.name)) continue;

        uint8_t area[kSearchArea] = {};
        std::memcpy(area, state, 13);
        const uint16_t next = static_cast<uint16_t>(i + 1);
        le::write16(area + 13, next);
        le::write16(area + 19, check_word(area));
        area[21] = entry.directory ? kAttrDirectory
                                   : (kAttrArchive | (entry.read_only ? kAttrReadOnly : 0));
        uint16_t time_word = 0, date_word = 0;
        pack_time(entry.modified, time_word, date_word);
        le::write16(area + 22, time_word);
        le::write16(area + 24, date_word);
        const uint32_t size =
            entry.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(entry.size);
        le::write32(area + 26, size);
        std::memcpy(area + kNameOffset, entry.name.c_str(), entry.name.size() + 1);
        write_block(dta_address(), area, sizeof area);
        return true;
    }
    return false;
}

// 4Eh: CX attribute mask, DS:DX the pattern ("*" and "?" on 8.3 names, case-insensitive).
void find_first(Regs& regs) {
    std::string text, rest;
    uint8_t state[kSearchState] = {};
    if (!read_text(regs.ds, regs.dx, text) || !dos::strip_root(text.c_str(), rest) ||
        !dos::directory_form(rest, true, reinterpret_cast<char*>(state + 1)))
        return fail(regs, dos::kErrorPathNotFound);
    state[0] = kDriveC;
    state[12] = regs.cl();
    if (!search_from(state, 0)) {
        const bool wild = rest.find_first_of("*?") != std::string::npos;
        return fail(regs, wild ? kErrorNoMoreFiles : dos::kErrorFileNotFound);
    }
    regs.ax = 0;
}

// 4Fh: continues the search whose state is in the disk transfer area.
void find_next(Regs& regs) {
    uint8_t state[kSearchState] = {};
    if (!read_block(dta_address(), state, sizeof state) || state[0] != kDriveC ||
        check_word(state) != le::read16(state + 19))
        return fail(regs, kErrorNoMoreFiles);
    if (!search_from(state, le::read16(state + 13))) return fail(regs, kErrorNoMoreFiles);
    regs.ax = 0;
}

}  // namespace

int dos_search_listing_status() { return g_listing_status; }

void int21_dos(Regs& regs) {
    set_up_dos_data();
    regs.carry = false;
    switch (regs.ah()) {
        case 0x07: console_input(regs); break;
        case 0x0E: regs.set_al(kDriveC); break;  // drives A: to C: may be named; only C: is
        case 0x19: regs.set_al(kDriveC - 1); break;
        case 0x1A:
            poke_word(kDtaOffsetWord, regs.dx);
            poke_word(kDtaSegmentWord, regs.ds);
            break;
        case 0x2F:
            regs.es = peek_word(kDtaSegmentWord);
            regs.bx = peek_word(kDtaOffsetWord);
            break;
        case 0x3B: change_directory(regs); break;
        case 0x41: delete_file(regs); break;
        case 0x47: current_directory(regs); break;
        case 0x4E: find_first(regs); break;
        case 0x4F: find_next(regs); break;
        default: fail(regs, kErrorInvalidFunction); break;
    }
}

}  // namespace machine
