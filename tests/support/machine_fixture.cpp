/*
 * Puts a scripted machine on top of the home directory fixture, runs program code on it, and reads
 * its text page back. Running dry reaches the test as a RunEnded exception, which becomes a plain
 * false. Screen reads choose the mono or colour page afresh each time.
 */
#include "support/machine_fixture.h"

#include "platform/machine/bda.h"
#include "platform/machine/host.h"

void MachineFixture::SetUp() {
    HomeFixture::SetUp();
    if (HasFatalFailure()) return;
    machine::machine_reset(adapter_, &host);
}

void MachineFixture::TearDown() {
    // The host is a member of this fixture, so the machine must drop its pointer before the
    // fixture goes.
    machine::machine_set_host(nullptr);
    HomeFixture::TearDown();
}

bool MachineFixture::run(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const RunEnded&) {
        return false;
    }
}

static uint32_t page_base() {
    const bool mono = (machine::peek_word(bda::kEquipment) & 0x30) == 0x30;
    return mono ? machine::kMonoVideo : machine::kColourVideo;
}

uint8_t MachineFixture::char_at(int row, int column) const {
    // A cell is two bytes, character then attribute: row 1, column 2 is cell 82, its character at
    // offset 164.
    return machine::peek_byte(page_base() + static_cast<uint32_t>((row * 80 + column) * 2));
}

uint8_t MachineFixture::attr_at(int row, int column) const {
    return machine::peek_byte(page_base() + static_cast<uint32_t>((row * 80 + column) * 2 + 1));
}

std::string MachineFixture::text_at(int row, int column, int length) const {
    std::string s;
    for (int i = 0; i < length && column + i < 80; ++i)
        s.push_back(static_cast<char>(char_at(row, column + i)));
    return s;
}

std::string MachineFixture::screen_bytes() const {
    const uint8_t* p = machine::memory_view(page_base(), 4000);
    return std::string(reinterpret_cast<const char*>(p), 4000);
}
