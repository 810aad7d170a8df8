// Bounded string helpers, keyboard stuffing and far-memory services.
//
// Invariants:
//  1. A string helper that refuses its arguments (a negative result) leaves the destination
//     untouched; one that copies always terminates the destination inside its size.
//  2. stuff_keys writes only inside the BIOS keyboard ring (at most 15 characters) and its head
//     and tail words; the keys that were waiting are read after the text, in their order.
#include "tui/strings.h"

#include <cstring>
#include <vector>

#include "platform/machine/bda.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"
#include "tui/data_slots.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {
constexpr int kRingKeys = 15;         // the ring's 16 entries hold at most 15 keystrokes
constexpr uint8_t kRingStart = 0x1E;  // offset of the ring's first entry from 0040:0000
}  // namespace

int is_empty(const char* text) { return text[0] == '\0' ? 1 : 0; }

int copy_bounded(const char* source, char* destination, int count, int size) {
    if (count < 0) return -1;
    if (size < 1) return -2;
    if (size - 1 < count) return -3;
    for (int i = 0; i < count; ++i) {
        destination[i] = source[i];
        if (source[i] == '\0') return i;
    }
    destination[count] = '\0';
    return count;
}

int copy_substring(const char* source, char* destination, int start, int count, int size) {
    if (start < 0) return -1;
    if (size < 1) return -2;
    for (int i = 0; i < start; ++i)
        if (source[i] == '\0') return -3;
    if (count < 0) return -4;
    if (size - 1 < count) return -5;
    const char* from = source + start;
    for (int i = 0; i < count; ++i) {
        destination[i] = from[i];
        if (from[i] == '\0') return i;
    }
    destination[count] = '\0';
    return count;
}

int find_substring(const char* pattern, const char* text) {
    if (pattern[0] == '\0' || text[0] == '\0') return -1;
    int i = 0, j = 0, start = 0;
    for (;;) {
        if (text[i] == pattern[j]) {
            if (j == 0) start = i;
            ++j;
            if (pattern[j] == '\0') return start;
        } else if (j > 0) {
            // Go on from the character after the start of the failed match.
            i = start;
            j = 0;
        }
        ++i;
        if (text[i] == '\0') return -1;
    }
}

void stuff_keys(const char* text) {
    // The keys still waiting are not discarded but kept behind the text: typing ahead (a
    // paste into a memo, say) goes on after the carried word, with nothing lost.
    machine::keyboard_make_room_in_front();
    size_t length = std::strlen(text);
    if (length > kRingKeys) length = kRingKeys;
    for (size_t k = 0; k < length; ++k)
        poke_byte(static_cast<uint8_t>(text[k]), static_cast<uint16_t>(bda::kKbdRing + 2 * k), 0);
    poke_byte(kRingStart, static_cast<uint16_t>(bda::kKbdHead), 0);
    poke_byte(static_cast<uint8_t>(kRingStart + 2 * length), static_cast<uint16_t>(bda::kKbdTail),
              0);
}

int poke_byte(uint8_t value, uint16_t offset, uint16_t segment) {
    machine::poke_byte(machine::linear(kProgramDataSegment, data_slot::kFarCopySlot), value);
    copy_far_bytes(1, kProgramDataSegment, data_slot::kFarCopySlot, segment, offset);
    return 0;
}

void copy_far_bytes(int count, uint16_t source_segment, uint16_t source_offset,
                    uint16_t destination_segment, uint16_t destination_offset) {
    if (count <= 0) return;
    // Through a copy, so overlapping ranges move as a whole; a range outside memory moves nothing.
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    if (!machine::read_block(machine::linear(source_segment, source_offset), bytes.data(),
                             bytes.size()))
        return;
    machine::write_block(machine::linear(destination_segment, destination_offset), bytes.data(),
                         bytes.size());
}
