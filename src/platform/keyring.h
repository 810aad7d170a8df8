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

namespace machine {
// Blocks until a keystroke is in the ring and removes it: the BIOS keyboard service's wait.
// Before sleeping it runs the key-wait hooks (the printer ends a quiet job, the keyed store
// releases its read snapshots). With no host attached and an empty ring it ends the run.
uint16_t keyboard_wait_key();
// Registers a function run each time the program starts waiting for a key. Hooks are wiring,
// not state: machine_reset keeps them.
void add_key_wait_hook(void (*hook)());
// Runs the key-wait hooks (also when the program idles polling for a key).
void run_key_wait_hooks();
}  // namespace machine
