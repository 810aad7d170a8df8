// The BIOS data area: every field the machine and the program read, named once.
// Addresses are linear (segment 0040h, so 0x400 + the BIOS offset), in address order.
// The bytes live only in machine memory; nothing keeps a second copy that can drift.
#pragma once
#include <cstdint>

namespace bda {
constexpr uint32_t kPrinterPorts = 0x408;  // 3 words: I/O base of LPT1-LPT3 (0 = none)
// 0x40E: extended BIOS data area segment (not emulated)
constexpr uint32_t kEquipment = 0x410;  // word: bits 4-5 initial video mode (11b = 80x25 mono)
// 0x412-0x419: POST data, keyboard flags (not emulated)
constexpr uint32_t kKbdHead = 0x41A;     // word: offset (from 0x400) of the oldest key in the ring
constexpr uint32_t kKbdTail = 0x41C;     // word: offset where the next key goes
constexpr uint32_t kKbdRing = 0x41E;     // 16 words, 0x41E-0x43D: (character, scan code) pairs
constexpr uint32_t kKbdRingEnd = 0x43E;  // one past the ring
// 0x43E-0x448: diskette data (not emulated)
constexpr uint32_t kVideoMode = 0x449;    // byte: current video mode
constexpr uint32_t kColumns = 0x44A;      // word: characters per row
constexpr uint32_t kPageSize = 0x44C;     // word: bytes per video page
constexpr uint32_t kPageOffset = 0x44E;   // word: byte offset of the active page in video memory
constexpr uint32_t kCursorPos = 0x450;    // 8 words, one per page: row high byte, column low byte
constexpr uint32_t kCursorShape = 0x460;  // word: end scan line low byte, start scan line high byte
constexpr uint32_t kActivePage = 0x462;   // byte: active display page
constexpr uint32_t kCrtcPort = 0x463;    // word: CRT controller index port (3D4h colour, 3B4h mono)
constexpr uint32_t kCrtModeReg = 0x465;  // byte: last value written to the mode select register
constexpr uint32_t kCrtPalette = 0x466;  // byte: colour palette register
// 0x467-0x46B: POST reset data (not emulated)
constexpr uint32_t kTicks = 0x46C;     // dword: timer ticks since midnight, wraps at 0x1800B0
constexpr uint32_t kMidnight = 0x470;  // byte: nonzero when the tick count passed midnight
// 0x471-0x47F: break flag, reset flag, disk and timeout data (not emulated)
constexpr uint32_t kKbdBufStart = 0x480;  // word: offset of the ring's first entry (0x1E)
constexpr uint32_t kKbdBufEnd = 0x482;    // word: offset one past the ring's last entry (0x3E)
constexpr uint32_t kRows = 0x484;         // byte: rows on screen minus one
constexpr uint32_t kCharHeight = 0x485;   // word: scan lines per character
constexpr uint32_t kEgaInfo =
    0x487;  // byte: EGA/VGA information; bit 3 set = not the active display

constexpr uint32_t kTicksPerDay = 0x1800B0;
}  // namespace bda
