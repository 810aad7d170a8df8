// Little-endian words in byte arrays, the byte order of every PC structure the program keeps:
// file specifications, position blocks, record positions, the disk transfer area. Fixed-size
// records are read and written through these at their offsets, never by casting a structure
// over the bytes. REQUIRES: `p` holds the word's bytes.
#pragma once
#include <cstdint>

namespace le {

inline uint16_t read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | static_cast<unsigned>(p[1]) << 8);
}
inline uint32_t read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t read64(const uint8_t* p) {
    return static_cast<uint64_t>(read32(p)) | static_cast<uint64_t>(read32(p + 4)) << 32;
}

inline void write16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void write32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void write64(uint8_t* p, uint64_t v) {
    write32(p, static_cast<uint32_t>(v));
    write32(p + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace le
