// The toolkit's slots in the program's data segment (kProgramDataSegment): texts and buffers
// handed to DOS by DS:DX and far copies pass through them, as through a DOS extender's transfer
// buffer. Copied in before the call and out after; nothing lives there between calls.
//
//   OFFSET SIZE MEANING
//   0x0100  128 text slot: a path, a file name or a search pattern, NUL-terminated
//   0x0180   64 directory slot: the current directory as DOS function 47h writes it
//   0x01C0   64 disk transfer area of the directory searches (43 bytes used)
//   0x0200   16 far-copy slot: the byte poke_byte stores through copy_far_bytes
//
// Offsets 0x0000-0x00FF and from 0x0210 on are not the toolkit's.
#pragma once
#include <cstdint>

namespace data_slot {
constexpr uint16_t kTextSlot = 0x0100;
constexpr int kTextSlotSize = 128;
constexpr uint16_t kDirectorySlot = 0x0180;
constexpr int kDirectorySlotSize = 64;
constexpr uint16_t kSearchAreaSlot = 0x01C0;
constexpr uint16_t kFarCopySlot = 0x0200;
}  // namespace data_slot
