// The BIOS keyboard ring and the keyboard wait.
#include "platform/keyring.h"

#include <vector>

#include "platform/bda.h"
#include "platform/host.h"
#include "platform/machine.h"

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
    poke_word(kBiosSegmentBase + tail, static_cast<uint16_t>(character | (scan << 8)));
    poke_word(bda::kKbdTail, next);
    return true;
}

bool keyring_empty() { return peek_word(bda::kKbdHead) == peek_word(bda::kKbdTail); }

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

void add_key_wait_hook(void (*hook)()) { key_wait_hooks().push_back(hook); }

void run_key_wait_hooks() {
    for (auto hook : key_wait_hooks()) hook();
}

uint16_t keyboard_wait_key() {
    uint16_t key = 0;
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
