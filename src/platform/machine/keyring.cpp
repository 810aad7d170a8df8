// The BIOS keyboard ring and the keyboard wait.
#include "platform/machine/keyring.h"

#include <deque>
#include <vector>

#include "platform/machine/bda.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace machine {
namespace {

constexpr uint32_t kBiosSegmentBase = 0x400;

// The ring's bounds come from the BIOS data area (0040:0080/0082) like the BIOS reads them;
// values that would put the ring outside its 32 bytes are taken as the standard 1Eh-3Eh.
void ring_bounds(uint16_t& start, uint16_t& end) {
    start = peek_word(bda::kKbdBufStart);
    end = peek_word(bda::kKbdBufEnd);
    if (start < 0x1E || end > 0x3E || start >= end || ((end - start) & 1)) {
        start = 0x1E;
        end = 0x3E;
    }
}

uint16_t advance(uint16_t offset, uint16_t start, uint16_t end) {
    offset = static_cast<uint16_t>(offset + 2);
    return offset >= end ? start : offset;
}

// A head or tail outside the ring (a program wrote nonsense there) is brought back to the
// ring's start, so no access ever leaves the 32 bytes.
uint16_t checked(uint16_t offset, uint16_t start, uint16_t end) {
    if (offset < start || offset >= end || ((offset - start) & 1)) return start;
    return offset;
}

// The type-ahead queue: (character, scan code) words as in the ring.
struct TypeAhead {
    std::deque<uint16_t> keys;
    bool held = false;
};

TypeAhead& type_ahead() {
    static TypeAhead queue;
    return queue;
}

uint16_t key_word(uint8_t character, uint8_t scan) {
    return static_cast<uint16_t>(character | (scan << 8));
}

std::vector<void (*)()>& key_wait_hooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

}  // namespace

bool keyring_push(uint8_t character, uint8_t scan) {
    uint16_t start, end;
    ring_bounds(start, end);
    const uint16_t head = checked(peek_word(bda::kKbdHead), start, end);
    const uint16_t tail = checked(peek_word(bda::kKbdTail), start, end);
    const uint16_t next = advance(tail, start, end);
    if (next == head) return false;
    poke_word(kBiosSegmentBase + tail, key_word(character, scan));
    poke_word(bda::kKbdTail, next);
    return true;
}

bool keyring_empty() {
    uint16_t start, end;
    ring_bounds(start, end);
    return checked(peek_word(bda::kKbdHead), start, end) ==
           checked(peek_word(bda::kKbdTail), start, end);
}

bool keyring_peek(uint16_t& key) {
    if (keyring_empty()) return false;
    uint16_t start, end;
    ring_bounds(start, end);
    key = peek_word(kBiosSegmentBase + checked(peek_word(bda::kKbdHead), start, end));
    return true;
}

bool keyring_pop(uint16_t& key) {
    if (keyring_empty()) return false;
    uint16_t start, end;
    ring_bounds(start, end);
    const uint16_t head = checked(peek_word(bda::kKbdHead), start, end);
    key = peek_word(kBiosSegmentBase + head);
    poke_word(bda::kKbdHead, advance(head, start, end));
    keyboard_feed();
    return true;
}

int keyring_count() {
    uint16_t start, end;
    ring_bounds(start, end);
    const int head = checked(peek_word(bda::kKbdHead), start, end);
    const int tail = checked(peek_word(bda::kKbdTail), start, end);
    const int size = end - start;
    return ((tail - head + size) % size) / 2;
}

bool keyboard_type(uint8_t character, uint8_t scan) {
    TypeAhead& queue = type_ahead();
    if (queue.keys.empty() && !queue.held && keyring_push(character, scan)) return true;
    if (queue.keys.size() >= kTypeAheadLimit) return false;
    queue.keys.push_back(key_word(character, scan));
    return true;
}

void keyboard_feed() {
    TypeAhead& queue = type_ahead();
    if (queue.held) return;
    while (!queue.keys.empty()) {
        const uint16_t key = queue.keys.front();
        if (!keyring_push(static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8))) break;
        queue.keys.pop_front();
    }
}

size_t keyboard_queued() { return type_ahead().keys.size(); }

void keyboard_drop_waiting() {
    // Keys the front end has received but not yet typed were typed before this moment too.
    if (Host* host = machine_host()) host->take_input();
    type_ahead().keys.clear();
    poke_word(bda::kKbdHead, peek_word(bda::kKbdTail));
}

void keyboard_make_room_in_front() {
    uint16_t start, end;
    ring_bounds(start, end);
    // Read oldest first without feeding: the ring's keys go back in front in their order.
    std::vector<uint16_t> waiting;
    uint16_t head = checked(peek_word(bda::kKbdHead), start, end);
    const uint16_t tail = checked(peek_word(bda::kKbdTail), start, end);
    while (head != tail) {
        waiting.push_back(peek_word(kBiosSegmentBase + head));
        head = advance(head, start, end);
    }
    std::deque<uint16_t>& keys = type_ahead().keys;
    keys.insert(keys.begin(), waiting.begin(), waiting.end());
    poke_word(bda::kKbdHead, start);
    poke_word(bda::kKbdTail, start);
}

void keyboard_hold(bool held) {
    TypeAhead& queue = type_ahead();
    if (held == queue.held) return;
    if (held) keyboard_make_room_in_front();
    queue.held = held;
    keyboard_feed();
}

bool keyboard_held() { return type_ahead().held; }

void keyboard_reset() {
    TypeAhead& queue = type_ahead();
    queue.keys.clear();
    queue.held = false;
}

void add_key_wait_hook(void (*hook)()) { key_wait_hooks().push_back(hook); }

void run_key_wait_hooks() {
    for (auto hook : key_wait_hooks()) hook();
}

uint16_t keyboard_wait_key() {
    uint16_t key = 0;
    keyboard_feed();
    if (keyring_pop(key)) return key;
    run_key_wait_hooks();
    Host* host = machine_host();
    while (!keyring_pop(key)) {
        if (!host) throw RunEnded{};
        host->wait(WaitFor::Key);
        update_ticks();
    }
    return key;
}

}  // namespace machine
