// The emulated PC's core: the BIOS data area at start, the keyboard ring, the BIOS video and
// keyboard services, the tick counter and the scripted front end.
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/host/host_faults.h"
#include "platform/host/host_files.h"
#include "platform/machine/bda.h"
#include "platform/machine/host.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/keyring.h"
#include "platform/terminal/scripted_host.h"
#include "support/machine_fixture.h"

using namespace machine;

namespace {

class Machine : public MachineFixture {};

// A reset of the machine also ends a failure plan of the host calls, so no test's plan reaches
// the next one.
TEST_F(Machine, AResetClearsTheHostFaultPlan) {
    host_fault_set({kCallAll, 1});
    machine_reset(adapter_, &host);
    HostFileCalls& calls = host_file_calls();
    const int fd = calls.open(path_of("JOB.TXT").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        EXPECT_EQ(calls.write(fd, "abc", 3), 3);
        ::close(fd);
    }
    EXPECT_EQ(host_fault_count(), 0);
    EXPECT_EQ(host_fault_failures(), 0);
}

uint16_t cell(int row, int column) {
    return peek_word(kColourVideo + static_cast<uint32_t>((row * 80 + column) * 2));
}

void int10(uint8_t ah, uint8_t al, uint16_t bx, uint16_t cx, uint16_t dx) {
    Regs r;
    r.ax = static_cast<uint16_t>((ah << 8) | al);
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    interrupt_call(0x10, r);
}

TEST_F(Machine, StartsAsColourVgaInMode3) {
    EXPECT_EQ(peek_byte(bda::kVideoMode), 3);
    EXPECT_EQ(peek_word(bda::kColumns), 80);
    EXPECT_EQ(peek_word(bda::kCrtcPort), 0x3D4);
    EXPECT_EQ(peek_word(bda::kEquipment) & 0x30, 0x20);
    EXPECT_NE(peek_byte(bda::kEgaInfo), 0);
    EXPECT_EQ(peek_byte(bda::kEgaInfo) & 0x08, 0);
    EXPECT_EQ(cell(0, 0), 0x0720);
    EXPECT_EQ(cell(24, 79), 0x0720);
}

TEST(MachineMono, MonochromeAdapterStartsInMode7) {
    machine_reset(Adapter::Monochrome, nullptr);
    EXPECT_EQ(peek_byte(bda::kVideoMode), 7);
    EXPECT_EQ(peek_word(bda::kEquipment) & 0x30, 0x30);
    EXPECT_EQ(peek_word(bda::kCrtcPort), 0x3B4);
    Regs r;
    interrupt_call(0x11, r);
    EXPECT_EQ(r.ax & 0x30, 0x30);
    // Mode 3 cannot be set on a monochrome adapter.
    r = Regs{};
    r.ax = 0x0003;
    interrupt_call(0x10, r);
    EXPECT_EQ(peek_byte(bda::kVideoMode), 7);
}

TEST_F(Machine, RingHoldsFifteenKeysAndDropsTheSixteenth) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyring_push(static_cast<uint8_t>('a' + i), 0)) << i;
    EXPECT_FALSE(keyring_push('z', 0));
    EXPECT_EQ(keyring_count(), 15);
    uint16_t key = 0;
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(keyring_pop(key));
        EXPECT_EQ(key & 0xFF, 'a' + i);
    }
    EXPECT_FALSE(keyring_pop(key));
    EXPECT_TRUE(keyring_empty());
}

TEST_F(Machine, RingWithNonsenseHeadStaysInsideItsBytes) {
    poke_word(bda::kKbdHead, 0x90);  // outside the ring
    poke_word(bda::kKbdTail, 0x20);
    EXPECT_TRUE(keyring_push('x', 0x2D));
    const uint8_t before = peek_byte(0x490);
    uint16_t key = 0;
    EXPECT_TRUE(keyring_pop(key));
    EXPECT_EQ(peek_byte(0x490), before);
}

TEST_F(Machine, ScrollClampsTheRightEdgeAndFillsWithTheAttribute) {
    for (int row = 0; row < 3; ++row)
        poke_word(kColourVideo + static_cast<uint32_t>(row * 160),
                  static_cast<uint16_t>(0x0700 | ('A' + row)));
    // Right edge 80 (the column count) means the last column.
    int10(0x06, 1, 0x1E00, 0x0000, 0x0250);
    EXPECT_EQ(cell(0, 0), 0x0700 | 'B');
    EXPECT_EQ(cell(1, 0), 0x0700 | 'C');
    EXPECT_EQ(cell(2, 0), 0x1E20);
    EXPECT_EQ(cell(2, 79), 0x1E20);
    EXPECT_EQ(cell(3, 0), 0x0720);
    // Down by one, then clear (0 lines) a window.
    int10(0x07, 1, 0x0700, 0x0000, 0x0250);
    EXPECT_EQ(cell(1, 0), 0x0700 | 'B');
    EXPECT_EQ(cell(0, 0), 0x0720);
    int10(0x06, 0, 0x4F00, 0x0101, 0x0202);
    EXPECT_EQ(cell(1, 1), 0x4F20);
    EXPECT_EQ(cell(2, 2), 0x4F20);
    EXPECT_EQ(cell(1, 0), 0x0700 | 'B');
}

TEST_F(Machine, SetModeClearsThePageAndCursorShapeProgramsTheCrtc) {
    poke_word(kColourVideo + 200, 0x4141);
    int10(0x00, 0x03, 0, 0, 0);
    EXPECT_EQ(cell(1, 20), 0x0720);
    int10(0x01, 0, 0, 0x2000, 0);
    EXPECT_EQ(crtc_register(0x0A), 0x20);
    EXPECT_EQ(peek_word(bda::kCursorShape), 0x2000);
    int10(0x00, 0x01, 0, 0, 0);
    EXPECT_EQ(peek_word(bda::kColumns), 40);
}

TEST_F(Machine, WaitingForAKeyTakesTheNextScriptKey) {
    host.type("ab");
    Regs r;
    r.ax = 0x0000;
    interrupt_call(0x16, r);
    EXPECT_EQ(r.ax, 0x1E61);
    r.ax = 0x0000;
    interrupt_call(0x16, r);
    EXPECT_EQ(r.ax, 0x3062);
    r.ax = 0x0000;
    EXPECT_THROW(interrupt_call(0x16, r), RunEnded);
}

TEST_F(Machine, AFirstPollReturnsAtOnceAndAnIdlePollWaitsForTheScript) {
    host.type("q");
    Regs r;
    r.ax = 0x0100;
    interrupt_call(0x16, r);  // first poll: nothing waits yet, no sleep
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(host.keys_left(), 1u);
    r.ax = 0x0100;
    interrupt_call(0x16, r);  // second poll in a row: idle, the host delivers the key
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.ax & 0xFF, 'q');
    // The key is still in the ring.
    EXPECT_EQ(keyring_count(), 1);
    // With the script dry, an idle loop ends the run.
    uint16_t key;
    keyring_pop(key);
    r.ax = 0x0100;
    EXPECT_THROW(interrupt_call(0x16, r), RunEnded);
}

TEST_F(Machine, PollsBetweenOtherServicesNeverWait) {
    // A busy job polls for Esc between printer calls: no poll there may sleep or end the run.
    for (int i = 0; i < 5; ++i) {
        Regs r;
        r.ax = 0x0100;
        interrupt_call(0x16, r);
        EXPECT_TRUE(r.carry);
        Regs other;
        other.ax = 0x0F00;
        interrupt_call(0x10, other);
    }
    EXPECT_EQ(host.waits_for_key(), 0);
}

TEST_F(Machine, HaltAdvancesTheTickCounter) {
    const uint32_t before = peek_dword(bda::kTicks);
    cpu_halt();
    cpu_halt();
    EXPECT_EQ(peek_dword(bda::kTicks), before + 2);
}

TEST(MachineTicks, TickCountWrapsAtMidnight) {
    machine_reset(Adapter::Vga, nullptr);
    set_tick_base(bda::kTicksPerDay - 1);
    EXPECT_EQ(peek_dword(bda::kTicks), bda::kTicksPerDay - 1);
    EXPECT_EQ(peek_byte(bda::kMidnight), 0);
    cpu_halt();
    EXPECT_EQ(peek_dword(bda::kTicks), 0u);
    EXPECT_EQ(peek_byte(bda::kMidnight), 1);
}

TEST_F(Machine, SpeakerTonesAreRecordedWithTheirDuration) {
    port_out(0x43, 0xB6);
    const uint16_t divisor = 1193180 / 500;
    port_out(0x42, divisor & 0xFF);
    port_out(0x42, divisor >> 8);
    port_out(0x61, peek_byte(0) | 0x03);
    EXPECT_EQ(speaker_frequency(), 1193180 / divisor);
    cpu_halt();
    cpu_halt();
    port_out(0x61, 0);
    ASSERT_EQ(host.tones().size(), 1u);
    EXPECT_EQ(host.tones()[0].frequency, 1193180 / divisor);
    EXPECT_EQ(host.tones()[0].duration, 2u);
}

TEST_F(Machine, TheScriptedScreenReadsBackAsUtf8AndAttributes) {
    // Box corners and edge, a letter of the upper half, control-code glyphs, code 0, an arrow,
    // the root sign and the house.
    const uint8_t codes[] = {0xDA, 0xC4, 0xBF, 0x82, 0x01, 0x00, 0x18, 0xFB, 0x7F, 'A'};
    for (size_t i = 0; i < sizeof codes; ++i)
        poke_word(kColourVideo + 2 * static_cast<uint32_t>(i),
                  static_cast<uint16_t>(codes[i] | 0x1F00));
    EXPECT_EQ(host.screen_text(0), "┌─┐é☺ ↑√⌂A" + std::string(70, ' '));
    EXPECT_EQ(host.screen_attribute(0, 9), 0x1F);
    EXPECT_EQ(host.screen_attribute(0, 10), 0x07);
    EXPECT_EQ(host.screen_text(25), "");
    EXPECT_EQ(host.screen_attribute(0, 80), 0);

    // The monochrome adapter's page is read at B000h.
    machine_reset(Adapter::Monochrome, &host);
    poke_word(kMonoVideo + 160, 0x70C9);
    EXPECT_EQ(host.screen_text(1), "╔" + std::string(79, ' '));
    EXPECT_EQ(host.screen_attribute(1, 0), 0x70);
}

TEST_F(Machine, MemoryOutsideOneMegabyteIsRefused) {
    uint8_t buf[4] = {1, 2, 3, 4};
    EXPECT_FALSE(write_block(kMemorySize - 2, buf, 4));
    EXPECT_TRUE(write_block(kMemorySize - 4, buf, 4));
    EXPECT_EQ(peek_byte(kMemorySize + 5), 0xFF);
    EXPECT_EQ(memory_view(kMemorySize - 1, 2), nullptr);
}

}  // namespace
