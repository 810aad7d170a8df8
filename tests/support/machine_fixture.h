// A fresh emulated PC for a test: the machine reset with a scripted front end (the machine's
// test double from the terminal room) and a temporary program directory as drive C:.
// Assertions read video memory back through the helpers below.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine/machine.h"
#include "platform/terminal/scripted_host.h"
#include "support/home_fixture.h"

class MachineFixture : public HomeFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a piece of the program until it returns or the script runs dry. True when it
    // returned, false when the run ended for want of keys.
    bool run(const std::function<void()>& body);

    // Video memory of page 0 of the active adapter.
    uint8_t char_at(int row, int column) const;
    uint8_t attr_at(int row, int column) const;
    // The characters of a row from a column (code page 437 bytes as they stand).
    std::string text_at(int row, int column, int length) const;
    std::string row_text(int row) const { return text_at(row, 0, 80); }
    // The whole 4000-byte page, for before/after comparisons.
    std::string screen_bytes() const;

    ScriptedHost host;
    machine::Adapter adapter_ = machine::Adapter::Vga;
};
