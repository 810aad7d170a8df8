// The BIOS keyboard ring at 0040:001E-003D, the one queue of keystrokes.
// Invariants: head == tail means empty; the ring holds at most 15 keys (the advanced tail may
// never equal the head); entries are (character, scan code) words, character in the low byte.
#pragma once
#include <cstdint>

namespace machine {
// Pushes one keystroke as the BIOS keyboard handler does. False when the ring is full (the key
// is dropped; the caller beeps).
bool keyring_push(uint8_t character, uint8_t scan);
bool keyring_empty();
// Removes the oldest keystroke; false when empty.
bool keyring_pop(uint16_t& key);
// Looks at the oldest keystroke without removing it; false when empty.
bool keyring_peek(uint16_t& key);
int keyring_count();
}  // namespace machine
