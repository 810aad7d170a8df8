// A fresh toolkit on a fresh machine: the video state read from the BIOS data area, no window
// open, no heap failure armed, no menu hooks.
#pragma once
#include <string>

#include "support/machine_fixture.h"
#include "tui/heap.h"
#include "tui/menu.h"
#include "tui/video.h"
#include "tui/window.h"

class ToolkitFixture : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        window_stack_reset();
        heap_fail_after(0);
        menu_hooks() = MenuHooks{};
        video_state_reset();
        video_refresh();
        blocks_at_start_ = heap_blocks_in_use();
    }
    void TearDown() override {
        window_stack_reset();
        heap_fail_after(0);
        menu_hooks() = MenuHooks{};
        video_state_reset();
        MachineFixture::TearDown();
    }

    // Fills the screen with a pattern every cell of which differs from its neighbours, so a
    // restore that lands one cell off shows.
    void fill_pattern() {
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) {
                const uint32_t cell = machine::kColourVideo + (row * 80 + column) * 2;
                machine::poke_byte(cell, static_cast<uint8_t>('A' + (row * 80 + column) % 26));
                machine::poke_byte(cell + 1, static_cast<uint8_t>(1 + (row + column) % 15));
            }
    }

    // The characters of a row of a screen_bytes() copy.
    static std::string characters_of(const std::string& screen, int row) {
        std::string text;
        for (int column = 0; column < 80; ++column) text.push_back(screen[(row * 80 + column) * 2]);
        return text;
    }

    int cursor_row() const { return video_state().cursor >> 8; }
    int cursor_column() const { return video_state().cursor & 0xFF; }
    // Blocks the code under test took from the heap and did not give back.
    long blocks_leaked() const {
        return static_cast<long>(heap_blocks_in_use()) - static_cast<long>(blocks_at_start_);
    }

    size_t blocks_at_start_ = 0;
};
