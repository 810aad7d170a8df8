// The keyboard behind the BIOS ring: the type-ahead queue's order and limit, the hold while the
// page is hidden, the drop and the keys put in front, and what an idle poll sleeps for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/bda.h"
#include "platform/machine/host.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"
#include "platform/terminal/scripted_host.h"
#include "support/machine_fixture.h"

using namespace machine;

namespace {

class Keyboard : public MachineFixture {};

// The BIOS wait for a key (INT 16h, 00h).
uint16_t bios_read() {
    Regs r;
    r.ax = 0x0000;
    interrupt_call(0x16, r);
    return r.ax;
}

// The BIOS status poll (INT 16h, 01h): the waiting key, or 0 when none.
uint16_t bios_poll() {
    Regs r;
    r.ax = 0x0100;
    interrupt_call(0x16, r);
    return r.carry ? 0 : r.ax;
}

// Distinct (character, scan) words, so a key out of place or altered shows.
uint16_t nth_key(int i) {
    return static_cast<uint16_t>((('a' + i % 26) & 0xFF) | ((i % 200) << 8));
}

void type_keys(int count) {
    for (int i = 0; i < count; ++i) {
        const uint16_t key = nth_key(i);
        ASSERT_TRUE(keyboard_type(key & 0xFF, key >> 8)) << i;
    }
}

TEST_F(Keyboard, KeysBeyondTheRingWaitInTheQueueAndArriveInOrder) {
    type_keys(1000);
    EXPECT_EQ(keyring_count(), 15);
    EXPECT_EQ(keyboard_queued(), 985u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(bios_read(), nth_key(i)) << i;
        // The queue tops the ring up as each key is taken.
        ASSERT_EQ(keyring_count(), std::min(15, 999 - i)) << i;
    }
    EXPECT_TRUE(keyring_empty());
    EXPECT_EQ(keyboard_queued(), 0u);
}

TEST_F(Keyboard, AKeyTypedWhileTheQueueWaitsGoesBehindIt) {
    type_keys(20);
    // The program empties the ring itself (head := tail), leaving room: the queue's keys still
    // come first, then the new one.
    poke_word(bda::kKbdHead, peek_word(bda::kKbdTail));
    ASSERT_TRUE(keyboard_type('z', 0x2C));
    for (int i = 15; i < 20; ++i) EXPECT_EQ(bios_read(), nth_key(i)) << i;
    EXPECT_EQ(bios_read(), 0x2C00 | 'z');
}

// A head or tail a program wrote outside the ring counts as the ring's start, in the empty test
// as in every other access: a ring emptied that way stays empty instead of giving the same
// stray word for ever.
TEST_F(Keyboard, AHeadOrTailOutsideTheRingCountsAsItsStart) {
    const uint16_t start = 0x1E;  // the ring's first word, as the BIOS sets it up
    const uint16_t outside[] = {0x0000, 0x0001, 0xFFFE};
    for (uint16_t stray : outside) {
        poke_word(bda::kKbdHead, start);
        poke_word(bda::kKbdTail, stray);
        EXPECT_TRUE(keyring_empty()) << stray;
        uint16_t key = 0;
        EXPECT_FALSE(keyring_pop(key)) << stray;
    }
}

TEST_F(Keyboard, AFullQueueRefusesTheKeyAndKeepsWhatItHolds) {
    type_keys(15 + static_cast<int>(kTypeAheadLimit));
    EXPECT_FALSE(keyboard_type('!', 0x02));
    EXPECT_EQ(keyboard_queued(), kTypeAheadLimit);
    // Taking one key makes room for exactly one more.
    EXPECT_EQ(bios_read(), nth_key(0));
    EXPECT_TRUE(keyboard_type('!', 0x02));
    EXPECT_FALSE(keyboard_type('?', 0x35));
}

TEST_F(Keyboard, DropWaitingEmptiesRingAndQueue) {
    type_keys(40);
    keyboard_drop_waiting();
    EXPECT_TRUE(keyring_empty());
    EXPECT_EQ(keyboard_queued(), 0u);
    EXPECT_EQ(bios_poll(), 0);
}

TEST_F(Keyboard, RoomInFrontPutsTheRingsKeysBeforeTheQueue) {
    type_keys(30);
    keyboard_make_room_in_front();
    EXPECT_TRUE(keyring_empty());
    EXPECT_EQ(peek_word(bda::kKbdHead), 0x1E);
    EXPECT_EQ(peek_word(bda::kKbdTail), 0x1E);
    ASSERT_TRUE(keyring_push('W', 0x11));
    EXPECT_EQ(bios_read(), 0x1100 | 'W');
    for (int i = 0; i < 30; ++i) ASSERT_EQ(bios_read(), nth_key(i)) << i;
}

TEST_F(Keyboard, HeldKeysReachNobodyUntilReleased) {
    type_keys(3);  // in the ring when the page goes
    keyboard_hold(true);
    EXPECT_TRUE(keyring_empty());
    ASSERT_TRUE(keyboard_type('x', 0x2D));  // typed at the notice
    EXPECT_TRUE(keyring_empty());
    Regs r;
    r.ax = 0x0100;
    interrupt_call(0x16, r);
    EXPECT_TRUE(r.carry);
    keyboard_hold(false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bios_read(), nth_key(i)) << i;
    EXPECT_EQ(bios_read(), 0x2D00 | 'x');
}

TEST_F(Keyboard, ResetEmptiesTheQueueAndReleasesTheHold) {
    type_keys(40);
    keyboard_hold(true);
    machine_reset(Adapter::Vga, &host);
    EXPECT_FALSE(keyboard_held());
    EXPECT_EQ(keyboard_queued(), 0u);
    EXPECT_TRUE(keyring_empty());
}

TEST_F(Keyboard, APasteArrivesWholeAtOneWait) {
    const std::string text = "Customer mailing list 2026 and on\r";
    host.paste(text).type("n");
    EXPECT_EQ(host.keys_left(), text.size() + 1);
    std::string read;
    for (size_t i = 0; i < text.size(); ++i) read.push_back(static_cast<char>(bios_read() & 0xFF));
    EXPECT_EQ(read, text);
    EXPECT_EQ(host.waits_for_key(), 1);  // all of it came with the first wait
    EXPECT_EQ(host.keys_refused(), 0);
    EXPECT_EQ(bios_read() & 0xFF, 'n');
}

// A front end that records what each wait is for and types a key at the third.
class RecordingHost : public Host {
public:
    std::vector<WaitFor> waits;
    uint64_t elapsed_ticks() override { return waits.size(); }
    void wait(WaitFor what) override {
        waits.push_back(what);
        if (waits.size() == 3) keyboard_type('k', 0x25);
    }
};

TEST(IdlePoll, AnIdlePollSleepsForAKeyUnlessTheProgramWatchesTheClock) {
    struct Case {
        const char* name;
        bool watch_clock;
        WaitFor expected;
    };
    const Case cases[] = {
        {"waiting for a key only", false, WaitFor::Key},
        {"watching the tick count", true, WaitFor::Poll},
    };
    for (const Case& c : cases) {
        RecordingHost recording;
        machine_reset(Adapter::Vga, &recording);
        while (bios_poll() == 0)
            if (c.watch_clock) (void)peek_word(bda::kTicks);
        ASSERT_EQ(recording.waits.size(), 3u) << c.name;
        for (WaitFor what : recording.waits) EXPECT_EQ(what, c.expected) << c.name;
        machine_set_host(nullptr);
    }
}

}  // namespace
