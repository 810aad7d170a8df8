// DOS services: the disk transfer area, directory searches, the file-exists test, and the
// drive, directory and delete calls of start-up and the file code.
//
// Invariants:
//  1. Texts and buffers reach DOS by DS:DX through the toolkit's slots in the program's data
//     segment (data_slots.h): copied in before the call, copied out after.
//  2. The caller's 43-byte search area is the search's state: it is copied into the search slot
//     before 4Eh/4Fh and back after, so find_next continues from the caller's buffer.
//  3. The disk transfer area in force before find_first or find_next is in force again when
//     either returns, whether or not a file was found.
//  4. A text that does not fit its slot is refused with DOS error 3 (path not found), never cut:
//     a shortened name could name another file.
#include "tui/dos_services.h"

#include <cstring>

#include "platform/machine/machine.h"
#include "tui/data_slots.h"
#include "tui/video.h"

namespace {

constexpr int kDos = 0x21;
constexpr int kSelectDrive = 0x0E;
constexpr int kCurrentDrive = 0x19;
constexpr int kSetDta = 0x1A;
constexpr int kGetDta = 0x2F;
constexpr int kChangeDirectory = 0x3B;
constexpr int kDeleteFile = 0x41;
constexpr int kCurrentDirectory = 0x47;
constexpr int kFindFirst = 0x4E;
constexpr int kFindNext = 0x4F;
constexpr int kErrorPathNotFound = 3;
constexpr int kExistsAttributes = 0x27;  // read-only, hidden, system, archive
constexpr int kProgramSearchArea = 46;   // the program's search buffers

uint32_t slot(uint16_t offset) { return machine::linear(kProgramDataSegment, offset); }

// Copies a NUL-terminated text into the text slot; false when it does not fit.
bool put_text(const char* text) {
    const size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(data_slot::kTextSlotSize)) return false;
    return machine::write_block(slot(data_slot::kTextSlot), text, length + 1);
}

// A DOS call taking a text by DS:DX (change directory, delete).
int text_call(int function, const char* text) {
    if (!put_text(text)) return kErrorPathNotFound;
    RegisterBlock regs;
    regs.ah = static_cast<uint16_t>(function);
    regs.ds = kProgramDataSegment;
    regs.dh = data_slot::kTextSlot >> 8;
    regs.dl = data_slot::kTextSlot & 0xFF;
    return call_interrupt(kDos, regs, regs);
}

// One step of a directory search with the search slot as the disk transfer area; the caller's
// area goes in before and comes back after, and the previous transfer area is put back.
int search_step(int function, const char* pattern, int attributes, uint8_t* search_area) {
    if (pattern != nullptr && !put_text(pattern)) return kErrorPathNotFound;
    uint16_t old_segment = 0, old_offset = 0;
    get_dta(old_segment, old_offset);
    machine::write_block(slot(data_slot::kSearchAreaSlot), search_area, kSearchAreaSize);
    set_dta(kProgramDataSegment, data_slot::kSearchAreaSlot);

    RegisterBlock regs;
    regs.ah = static_cast<uint16_t>(function);
    regs.ds = kProgramDataSegment;
    regs.ch = static_cast<uint16_t>((attributes >> 8) & 0xFF);
    regs.cl = static_cast<uint16_t>(attributes & 0xFF);
    regs.dh = data_slot::kTextSlot >> 8;
    regs.dl = data_slot::kTextSlot & 0xFF;
    const int status = call_interrupt(kDos, regs, regs);

    machine::read_block(slot(data_slot::kSearchAreaSlot), search_area, kSearchAreaSize);
    set_dta(old_segment, old_offset);
    return status;
}

}  // namespace

int get_dta(uint16_t& segment, uint16_t& offset) {
    RegisterBlock regs;
    regs.ah = kGetDta;
    const int status = call_interrupt(kDos, regs, regs);
    segment = regs.es;
    offset = static_cast<uint16_t>((regs.bh << 8) | (regs.bl & 0xFF));
    return status;
}

int set_dta(uint16_t segment, uint16_t offset) {
    RegisterBlock regs;
    regs.ah = kSetDta;
    regs.ds = segment;
    regs.dh = offset >> 8;
    regs.dl = offset & 0xFF;
    return call_interrupt(kDos, regs, regs);
}

int find_first(const char* pattern, int attributes, uint8_t* search_area) {
    return search_step(kFindFirst, pattern, attributes, search_area);
}

int find_next(uint8_t* search_area) { return search_step(kFindNext, nullptr, 0, search_area); }

int file_exists(const char* name) {
    uint8_t search_area[kProgramSearchArea] = {};
    return find_first(name, kExistsAttributes, search_area) == 0 ? 1 : 0;
}

int get_current_drive() {
    RegisterBlock regs;
    regs.ah = kCurrentDrive;
    call_interrupt(kDos, regs, regs);
    return (regs.al & 0xFF) + 1;
}

int select_drive(int drive) {
    RegisterBlock regs;
    regs.ah = kSelectDrive;
    regs.dl = static_cast<uint16_t>((drive - 1) & 0xFF);
    return call_interrupt(kDos, regs, regs);
}

int get_current_directory(int drive, char* buffer, int size) {
    if (drive < 0 || size < 1) return -1;
    const int letter_drive = drive == 0 ? get_current_drive() : drive;

    RegisterBlock regs;
    regs.ah = kCurrentDirectory;
    regs.dl = static_cast<uint16_t>(drive & 0xFF);
    regs.ds = kProgramDataSegment;
    regs.si = data_slot::kDirectorySlot;
    const int status = call_interrupt(kDos, regs, regs);
    if (status != 0) return status;

    char directory[data_slot::kDirectorySlotSize + 1] = {};
    machine::read_block(slot(data_slot::kDirectorySlot), directory, data_slot::kDirectorySlotSize);
    const size_t length = std::strlen(directory);
    // "C:\" and the directory, as a full path.
    if (length + 4 > static_cast<size_t>(size)) return -1;
    buffer[0] = static_cast<char>('A' + letter_drive - 1);
    buffer[1] = ':';
    buffer[2] = '\\';
    std::memcpy(buffer + 3, directory, length + 1);
    return 0;
}

int change_directory(const char* path) { return text_call(kChangeDirectory, path); }

int delete_file(const char* name) { return text_call(kDeleteFile, name); }
