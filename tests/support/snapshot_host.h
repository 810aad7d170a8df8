// A scripted front end that keeps a copy of the colour screen each time the program waits for
// a key (a blocking read or an idle poll), so a test can see what a window or message showed
// before the key took it away.
#pragma once
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/terminal/scripted_host.h"

class SnapshotHost : public ScriptedHost {
public:
    void wait(WaitFor what) override {
        if (what == WaitFor::Key || what == WaitFor::Poll) {
            const uint8_t* page = machine::memory_view(machine::kColourVideo, 4000);
            screens.emplace_back(reinterpret_cast<const char*>(page), 4000);
        }
        ScriptedHost::wait(what);
    }

    // The characters of a row of a kept screen.
    static std::string text(const std::string& screen, int row, int column, int length) {
        std::string result;
        for (int i = 0; i < length && column + i < 80; ++i)
            result.push_back(screen[static_cast<size_t>((row * 80 + column + i) * 2)]);
        return result;
    }
    // True when any row of a kept screen holds the text.
    static bool shows(const std::string& screen, const std::string& wanted) {
        for (int row = 0; row < 25; ++row)
            if (text(screen, row, 0, 80).find(wanted) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> screens;
};
