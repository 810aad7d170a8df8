// The screens' command keys and help: a screen's table and topic for its scope, a nested screen
// shadowing them, and both put back when the nested screen ends or a run unwinds through it.
#include "tui/screen_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "tui/field_input.h"
#include "tui/keys.h"

namespace {

// The toolkit only hands topics on, never reads them: distinct addresses stand for two topics.
const char kTopics[2] = {};
const HelpTopic* const kOuterTopic = reinterpret_cast<const HelpTopic*>(&kTopics[0]);
const HelpTopic* const kInnerTopic = reinterpret_cast<const HelpTopic*>(&kTopics[1]);

std::vector<std::string> g_calls;

int outer_f3(int) {
    g_calls.push_back("outer F3");
    return key::kEnter;
}
int outer_quit(int) {
    g_calls.push_back("outer quit");
    return key::kPassEnd;
}
int inner_f3(int) {
    g_calls.push_back("inner F3");
    return key::kCtrlEnter;
}

constexpr CommandKey kOuterKeys[] = {{key::kF3, outer_f3}, {key::kF10, outer_quit}};
constexpr CommandKey kInnerKeys[] = {{key::kF3, inner_f3}};

class ScreenKeysTest : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        screen_keys_reset();
        g_calls.clear();
    }
    void TearDown() override {
        screen_keys_reset();
        MachineFixture::TearDown();
    }

    // The code field_key gives for one keystroke, and the beeps it made.
    int key_read(uint8_t character, uint8_t scan, int* beeps = nullptr) {
        host.clear_tones();
        host.key(character, scan);
        int code = -999;
        EXPECT_TRUE(run([&] { code = field_key(); }));
        if (beeps != nullptr) *beeps = host.tones_at(500);
        return code;
    }
};

TEST_F(ScreenKeysTest, ANestedScreenShadowsTheOuterKeysAndGivesThemBack) {
    const ScreenKeys outer(kOuterKeys, kOuterTopic);
    EXPECT_EQ(screen_key_command(key::kF3), &outer_f3);
    EXPECT_EQ(screen_help_topic(), kOuterTopic);
    {
        const ScreenKeys inner(kInnerKeys, kInnerTopic);
        EXPECT_EQ(screen_key_command(key::kF3), &inner_f3);
        // The inner table is the whole table: the outer's quit is not reached through it.
        EXPECT_EQ(screen_key_command(key::kF10), nullptr);
        EXPECT_EQ(screen_help_topic(), kInnerTopic);
        EXPECT_EQ(key_read(0, key::kScanAltC), key::kCtrlEnter);  // Alt+C is F3's alias
        EXPECT_EQ(key_read(0, key::kScanF10), key::kF10);         // passed on, no command
        int beeps = 0;
        EXPECT_EQ(key_read(0, key::kScanF7, &beeps), 0);  // a form key without a command
        EXPECT_EQ(beeps, 1);
        {
            // A question inside: no keys, the screen's help.
            const ScreenKeys question(nullptr);
            EXPECT_EQ(screen_key_command(key::kF3), nullptr);
            EXPECT_EQ(screen_help_topic(), kInnerTopic);
            EXPECT_EQ(key_read(0, key::kScanF3, &beeps), 0);
            EXPECT_EQ(beeps, 1);
        }
        EXPECT_EQ(screen_key_command(key::kF3), &inner_f3);
    }
    EXPECT_EQ(screen_key_command(key::kF3), &outer_f3);
    EXPECT_EQ(screen_key_command(key::kF10), &outer_quit);
    EXPECT_EQ(screen_help_topic(), kOuterTopic);
    EXPECT_EQ(key_read(27, 0x01), key::kPassEnd);  // Escape is F10's alias
    EXPECT_EQ(key_read(0, key::kScanF3), key::kEnter);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"inner F3", "outer quit", "outer F3"}));
}

TEST_F(ScreenKeysTest, ARunEndingInsideANestedScreenGivesTheOuterItsKeysBack) {
    const ScreenKeys outer(kOuterKeys, kOuterTopic);
    bool read = false;
    // The script runs dry while the nested screen waits for a key.
    EXPECT_FALSE(run([&] {
        const ScreenKeys inner(kInnerKeys, kInnerTopic);
        field_key();
        read = true;
    }));
    EXPECT_FALSE(read);
    EXPECT_EQ(screen_key_command(key::kF3), &outer_f3);
    EXPECT_EQ(screen_key_command(key::kF10), &outer_quit);
    EXPECT_EQ(screen_help_topic(), kOuterTopic);
    EXPECT_EQ(key_read(0, key::kScanF3), key::kEnter);
    EXPECT_EQ(g_calls, std::vector<std::string>{"outer F3"});
}

TEST_F(ScreenKeysTest, OutsideEveryScreenTheFormKeysAreRefusedAndF1HasNoTopic) {
    EXPECT_EQ(screen_help_topic(), nullptr);
    for (int scan : {key::kScanF3, key::kScanF4, key::kScanF5, key::kScanF7}) {
        int beeps = 0;
        EXPECT_EQ(key_read(0, static_cast<uint8_t>(scan), &beeps), 0) << scan;
        EXPECT_EQ(beeps, 1) << scan;
    }
    // Without a help command F1 reaches the field as it is.
    EXPECT_EQ(key_read(0, key::kScanF1), key::kF1);
}

}  // namespace
