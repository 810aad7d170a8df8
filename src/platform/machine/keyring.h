// The BIOS keyboard ring at 0040:001E-003D, where the program reads its keystrokes, and the
// type-ahead queue behind it.
//
// Invariants:
//  1. Head == tail means the ring is empty; it holds at most 15 keys (the advanced tail may never
//     equal the head); entries are (character, scan code) words, character in the low byte.
//  2. The queue holds, in the order they were typed, the keys that did not fit the ring; it
//     feeds the ring each time the program takes a key out, so the program reads the same keys
//     in the same order as if they had been typed slowly enough for the ring. Every key typed
//     while the queue is not empty goes behind it; a key that finds the queue full is lost.
//  3. While the keyboard is held (the screen the keys were typed for is not visible) the ring is
//     empty and the queue feeds nothing: typed keys wait until it is released.
#pragma once
#include <cstddef>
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
// Keys the queue behind the ring takes: a paste of a few pages of text fits whole.
constexpr size_t kTypeAheadLimit = 32768;

// A key typed on the keyboard (the front end's way in): into the ring when no key waits in the
// queue, the keyboard is not held and the ring has room, else to the end of the queue. False
// when the queue is full: the key is lost (the caller beeps).
bool keyboard_type(uint8_t character, uint8_t scan);
// Moves queued keys into the ring while it has room and the keyboard is not held.
void keyboard_feed();
// Keys waiting in the queue behind the ring.
size_t keyboard_queued();
// Drops every waiting key: the front end first hands over what it has received
// (Host::take_input), then the ring and the queue are emptied.
void keyboard_drop_waiting();
// Moves the keys waiting in the ring to the front of the queue and leaves the ring empty, head
// and tail at its first entry: keys then put into the ring are read before all of them.
void keyboard_make_room_in_front();
// Holds the keyboard (see invariant 3) or releases it.
void keyboard_hold(bool held);
bool keyboard_held();
// Empties the queue and releases the hold (part of machine_reset).
void keyboard_reset();
}  // namespace machine

namespace machine {
// Blocks until a keystroke is in the ring and removes it: the BIOS keyboard service's wait.
// Before sleeping it runs the key-wait hooks (the printer writes what it holds, the keyed store
// releases its read snapshots). With no host attached and an empty ring it ends the run.
uint16_t keyboard_wait_key();
// Registers a function run each time the program starts waiting for a key. Hooks are wiring,
// not state: machine_reset keeps them.
void add_key_wait_hook(void (*hook)());
// Runs the key-wait hooks (also when the program idles polling for a key).
void run_key_wait_hooks();
}  // namespace machine
