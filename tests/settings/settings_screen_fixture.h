// What the tests of the Colours and Defaults screens share: a started program, the screen run on
// the keys scripted so far, the cursor read back, and PRX.CFG
// taken away or damaged.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/machine/bda.h"
#include "platform/machine/machine.h"
#include "support/program_fixture.h"
#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/video.h"

class SettingsScreenFixture : public ProgramFixture {
protected:
    // `screen` runs the screen under test.
    explicit SettingsScreenFixture(int (*screen)()) : screen_(screen) {}

    void SetUp() override {
        ProgramFixture::SetUp();
        start_program();
    }
    void TearDown() override {
        machine::host_file_calls_reset();
        heap_fail_after(0);
        ProgramFixture::TearDown();
    }

    // A fresh program started again from PRX.CFG.
    void restart() {
        reset_program_state();
        start_program();
    }

    // Runs the screen with the keys scripted so far; true when it returned (with 1).
    bool run_screen() {
        int result = 0;
        const bool returned = run([&] { result = screen_(); });
        if (returned) {
            EXPECT_EQ(result, 1);
        }
        return returned;
    }

    void ctrl_enter() { host.key(10, 0x1C); }
    void enters(int n) {
        for (int i = 0; i < n; ++i) host.enter();
    }

    // The cursor's place, which tells the item being edited.
    static std::pair<int, int> cursor() {
        int row = 0, column = 0;
        get_cursor(row, column);
        return {row, column};
    }
    static bool cursor_hidden() { return (machine::peek_word(bda::kCursorShape) >> 8 & 0x10) != 0; }

    // PRX.CFG replaced by `bytes`, or removed when they are empty.
    void replace_config(const std::string& bytes) const {
        if (!bytes.empty()) write_file("PRX.CFG", bytes);
        else std::remove(path_of("PRX.CFG").c_str());
    }

    // Keys scripted on a fresh start, and the item they leave edited.
    struct KeyCase {
        const char* name;
        std::function<void(ScriptedHost&)> keys;
        int item;
    };
    // Each case's keys leave the cursor on its item, whose place `places` gives.
    void expect_keys_reach(const std::vector<KeyCase>& cases, const std::pair<int, int>* places) {
        for (const KeyCase& c : cases) {
            SCOPED_TRACE(c.name);
            restart();
            c.keys(host);
            EXPECT_FALSE(run_screen());
            EXPECT_EQ(cursor(), places[c.item]);
        }
    }

    // F1 on the item reached by `items` Enters shows the help, and the key that closes it puts
    // the screen back as it was with the same item edited, at `place`.
    void expect_help_closes_back_to(int items, std::pair<int, int> place) {
        SCOPED_TRACE(items);
        restart();
        enters(items);
        EXPECT_FALSE(run_screen());
        const std::string before = screen_bytes();
        restart();
        enters(items);
        host.extended(key::kScanF1).type(" ");
        EXPECT_FALSE(run_screen());
        EXPECT_EQ(screen_bytes(), before);
        EXPECT_EQ(cursor(), place);
    }

private:
    int (*screen_)();
};
