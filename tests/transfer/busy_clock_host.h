// A scripted front end whose clock moves on at every look, as a real one does while the
// program is busy, and that notes the text of one screen slot each time video memory is
// written: what a user would see change while a long job runs.
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "platform/machine/machine.h"
#include "platform/terminal/scripted_host.h"

class BusyClockHost : public ScriptedHost {
public:
    BusyClockHost(int row, int column, int length) : row_(row), column_(column), length_(length) {}
    uint64_t elapsed_ticks() override { return ScriptedHost::elapsed_ticks() + ++looks_; }
    void busy() override {
        std::string text;
        for (int i = 0; i < length_; ++i)
            text += static_cast<char>(
                machine::peek_byte(0xB8000 + static_cast<uint32_t>((row_ * 80 + column_ + i) * 2)));
        seen.insert(text);
    }
    std::set<std::string> seen;

private:
    int row_, column_, length_;
    uint64_t looks_ = 0;
};
