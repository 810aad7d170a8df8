// The message table, the error box, the yes/no question and the one-line prompt on the
// scripted machine.
#include "core/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/program_state.h"
#include "platform/machine/keyring.h"
#include "support/machine_fixture.h"
#include "tui/field_input.h"
#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

// Each test starts from fresh() and ends by resetting the toolkit's shared state. The window
// stack, heap failure count, screen keys and video state live outside the fixture object, so
// whatever one test left there would otherwise reach the next.
class MessagesTest : public MachineFixture {
protected:
    void SetUp() override {
        MachineFixture::SetUp();
        fresh();
    }
    void TearDown() override {
        window_stack_reset();
        // Zero disarms a planned allocation failure, so a test that ended before its countdown ran
        // out cannot make a later test fail.
        heap_fail_after(0);
        screen_keys_reset();
        video_state_reset();
        MachineFixture::TearDown();
    }

    // A fresh machine and toolkit (between the rows of a table too).
    void fresh() {
        window_stack_reset();
        machine::machine_reset(adapter_, &host);
        program_state_reset();
        colours_reset();
        screen_keys_reset();
        heap_fail_after(0);
        video_state_reset();
        video_refresh();
        // beeps() counts the tones kept by the host, so without this a table row would also count
        // the beeps of the rows before it.
        host.clear_tones();
    }

    // A screen every cell of which differs from its neighbours.
    void fill_pattern() {
        // The letter moves on by 1 from column to column and by 80 % 26 = 2 from row to row. At
        // row 22, column 39 it is 1799 % 26 = 5, an 'F'. The foreground runs from 1 to 15, never
        // 0, so every letter stays visible on background 0.
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) {
                set_cursor(row, column);
                put_cell('A' + (row * 80 + column) % 26, 1 + (row + column) % 15, 0);
            }
        set_cursor(3, 4);
    }

    // A negative number is an extended key, passed on with its sign removed; the rest are
    // characters, sent with the scan code that belongs to them.
    void press(const std::vector<int>& keys) {
        for (int k : keys) {
            if (k < 0) host.extended(-k);
            else host.key(static_cast<uint8_t>(k), scan_code_for(static_cast<char>(k)));
        }
    }

    int beeps() const { return host.tones_at(500); }
};

// Codes 0 to kMessageCount - 1 must have a text of 1 to 50 characters, because the error box has
// one row of 50 cells. Messages 0 and 57 are a single blank, which keeps them within that lower
// limit.
TEST_F(MessagesTest, TableHasATextForEveryCode) {
    for (int code = 0; code < kMessageCount; ++code) {
        const char* text = message_text(code);
        ASSERT_NE(text, nullptr) << code;
        EXPECT_GE(std::strlen(text), 1u) << code;
        EXPECT_LE(std::strlen(text), 50u) << code;
    }
    EXPECT_STREQ(message_text(0), " ");
    EXPECT_STREQ(message_text(57), " ");
    EXPECT_STREQ(message_text(20), "RECORD MANAGER INACTIVE");
    EXPECT_STREQ(message_text(56), "Couldn't open configuation file.");
    EXPECT_STREQ(message_text(62), "Error in Configuration.  Using Defaults.");
    // Outside the table there is no text at all, so a caller has to expect null; error_text covers
    // those codes by making up a text with the number in it.
    EXPECT_EQ(message_text(63), nullptr);
    EXPECT_EQ(message_text(-1), nullptr);

    char text[51];
    EXPECT_STREQ(error_text(85, text, sizeof text), "RECORD MANAGER STATUS 85");
    EXPECT_STREQ(error_text(-1, text, sizeof text), "UNKNOWN ERROR -1");
    EXPECT_STREQ(error_text(30, text, sizeof text), "NOT BTRV FILE");
    // Eight bytes hold seven characters and the NUL: a text too long for the buffer is cut, and
    // still terminated.
    char small[8];
    EXPECT_STREQ(error_text(85, small, sizeof small), "RECORD ");
}

const std::string k50(50, 'W');
// The three extra letters differ from W, so the row shows whether the cut kept the first 50
// characters.
const std::string k53 = k50 + "XYZ";

struct BoxCase {
    const char* name;
    int code;          // shown with error_box, unless text is set
    const char* text;  // shown with error_box_text
    std::string row;   // the 50 cells of the text row
};

// An odd number of free cells puts the extra blank on the right: "END OF FILE" has 11 characters,
// leaving 39 cells, 19 before it and 20 after. The text must not exceed 50 characters, or the
// unsigned subtraction wraps round.
std::string centred(const std::string& text) {
    const size_t left = (50 - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(50 - left - text.size(), ' ');
}

TEST_F(MessagesTest, ErrorBoxPlacesItsTextCentred) {
    const BoxCase cases[] = {
        {"message 20", 20, nullptr, centred("RECORD MANAGER INACTIVE")},
        {"odd difference: the extra blank on the right", 9, nullptr, centred("END OF FILE")},
        {"status above the table", 85, nullptr, centred("RECORD MANAGER STATUS 85")},
        {"negative code", -3, nullptr, centred("UNKNOWN ERROR -3")},
        {"message 57", 57, nullptr, centred(" ")},
        {"50 characters fill the row", 0, k50.c_str(), k50},
        {"a longer text is cut to the row", 0, k53.c_str(), k50},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // No key: the run ends while the box waits, so the box can be read.
        EXPECT_FALSE(run([&] {
            if (c.text) error_box_text(c.text);
            else error_box(c.code);
        }));
        // The text row lies between the side borders at columns 15 and 66, and its colour must
        // cover all 50 cells, blanks included.
        EXPECT_EQ(text_at(11, 16, 50), c.row);
        for (int column = 16; column <= 65; ++column)
            EXPECT_EQ(attr_at(11, column), 0x74) << column;
        EXPECT_EQ(char_at(10, 15), 0xC9);
        EXPECT_EQ(char_at(10, 66), 0xBB);
        EXPECT_EQ(char_at(11, 15), 0xBA);
        EXPECT_EQ(char_at(11, 66), 0xBA);
        EXPECT_EQ(char_at(12, 15), 0xC8);
        EXPECT_EQ(char_at(12, 66), 0xBC);
        EXPECT_EQ(attr_at(12, 40), 0x74);
        // The title takes columns 37 to 43 of the top border in its own colour; the double line
        // must go on directly at 36 and 44.
        EXPECT_EQ(text_at(10, 37, 7), " ERROR ");
        EXPECT_EQ(attr_at(10, 37), 0x4F);
        EXPECT_EQ(char_at(10, 36), 0xCD);
        EXPECT_EQ(char_at(10, 44), 0xCD);
    }
    // Message 20 starts at row 11, column 29.
    fresh();
    // Checked once with plain numbers, without centred(): 23 characters leave 27 cells, 13 of them
    // on the left, and 16 + 13 = 29.
    EXPECT_FALSE(run([] { error_box(20); }));
    EXPECT_EQ(text_at(11, 29, 23), "RECORD MANAGER INACTIVE");
    EXPECT_EQ(char_at(11, 28), ' ');
}

TEST_F(MessagesTest, ErrorBoxWaitsForOneKeyAndRestoresTheScreen) {
    fill_pattern();
    const std::string before = screen_bytes();
    host.type("xy");
    ASSERT_TRUE(run([] { error_box(4); }));
    EXPECT_EQ(screen_bytes(), before);
    // The box takes 'x' and must leave 'y' in the script; a second read would lose a key meant for
    // whatever comes next.
    EXPECT_EQ(host.keys_left(), 1u);
    EXPECT_EQ(window_top(), nullptr);
}

TEST_F(MessagesTest, ErrorBoxWithoutMemoryStillShowsAndWaits) {
    fill_pattern();
    // The box with all its memory is the model: both failures below must give this same screen
    // over the same pattern.
    EXPECT_FALSE(run([] { error_box(18); }));
    const std::string windowed = screen_bytes();

    // 1: the window record cannot be had; 3: the format buffer of the text cannot.
    for (int failing : {1, 3}) {
        SCOPED_TRACE(failing);
        fresh();
        fill_pattern();
        const std::string before = screen_bytes();
        // Armed only after fresh(), which disarms it, and again before the second run for the same
        // reason.
        heap_fail_after(failing);
        EXPECT_FALSE(run([] { error_box(18); }));
        EXPECT_EQ(screen_bytes(), windowed);

        fresh();
        fill_pattern();
        heap_fail_after(failing);
        host.type("x");
        ASSERT_TRUE(run([] { error_box(18); }));
        // The first run shows the box is drawn; this one, ended by a key, shows that the screen
        // beneath comes back even when an allocation failed.
        EXPECT_EQ(screen_bytes(), before);
        EXPECT_TRUE(host.script_empty());
    }
}

// The result is 1 for yes, 2 for no and 0 for an answer left blank.
struct AskCase {
    const char* name;
    std::vector<int> keys;
    int result, beeps;
};

TEST_F(MessagesTest, AskYesNo) {
    using namespace key;
    // A refused key that keeps the question waiting needs a second key in its row, or the run
    // would end inside the question. F3 has none: it beeps once and ends the question with 0.
    const AskCase cases[] = {
        {"y", {'y'}, 1, 0},
        {"Y", {'Y'}, 1, 0},
        {"n", {'n'}, 2, 0},
        {"Enter leaves the answer blank", {kEnter}, 0, 0},
        {"Escape beeps and the question waits", {kEscape, 'y'}, 1, 1},
        {"another letter beeps and the question waits", {'q', 'n'}, 2, 1},
        {"an arrow leaves the answer blank", {kDown}, 0, 0},
        {"F3 is refused, never a form command", {kF3}, 0, 1},
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        fill_pattern();
        press(c.keys);
        int result = -1;
        ASSERT_TRUE(run([&] { result = ask_yes_no("Quit ? "); }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(beeps(), c.beeps);
        // The seven characters of the question, the answer cell at column 37 and one cell more are
        // blanked, columns 30 to 38.
        EXPECT_EQ(text_at(22, 30, 9), std::string(9, ' '));
        for (int column = 30; column < 39; ++column) EXPECT_EQ(attr_at(22, column), 0x07);
        EXPECT_EQ(char_at(22, 39), 'A' + (22 * 80 + 39) % 26);  // one past the cleared cells
    }
}

TEST_F(MessagesTest, AskYesNoShowsQuestionAndAnswerField) {
    // A colour set for this test alone shows that the answer cell follows the Settings colour
    // while the question keeps 0x07.
    colours().settings = 14;
    fill_pattern();
    EXPECT_FALSE(run([] { ask_yes_no("Quit ? "); }));
    EXPECT_EQ(text_at(22, 30, 8), "Quit ?  ");
    EXPECT_EQ(attr_at(22, 30), 0x07);
    EXPECT_EQ(attr_at(22, 37), 0x0E);  // the answer cell, in the Settings colour
}

// Keys typed ahead (in the ring and in the queue behind it) when a question or the error box
// appears are dropped: only the key typed after it answers.
TEST_F(MessagesTest, KeysTypedAheadNeverAnswerAQuestionOrTheErrorBox) {
    struct Case {
        const char* name;
        int (*show)();
        int result;
    };
    const Case cases[] = {
        {"yes/no question", [] { return ask_yes_no("Quit ? "); }, 2},
        {"error box",
         [] {
             error_box(4);
             return 0;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Forty are typed so that some wait behind the ring. If a single 'y' survived, the
        // question would return 1 instead of 2.
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(machine::keyboard_type('y', 0x15));
        host.type("n");
        int result = -1;
        ASSERT_TRUE(run([&] { result = c.show(); }));
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(host.script_empty());  // the key typed afterwards was the one read
        EXPECT_TRUE(machine::keyring_empty());
        EXPECT_EQ(machine::keyboard_queued(), 0u);
    }
}

struct PromptCase {
    const char* name;
    const char* start;
    int start_empty;
    std::vector<int> keys;
    const char* result;
};

TEST_F(MessagesTest, PromptLine) {
    using namespace key;
    const PromptCase cases[] = {
        {"start empty, Escape leaves the buffer empty", "OLDNAME", 1, {'a', 'b', kEscape}, ""},
        {"start empty, typed text", "OLDNAME", 1, {'a', 'b', 'c', kEnter}, "abc"},
        {"offered text edited in overwrite mode", "OLD", 0, {'X', kEnter}, "XLD"},
        {"Escape puts the offered text back", "OLD", 0, {'X', 'Y', kEscape}, "OLD"},
        {"no more than the width",
         "",
         1,
         {'1', '2', '3', '4', '5', '6', '7', '8', '9', kEnter},
         "12345678"},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        fill_pattern();
        // Eight characters and the NUL, then four guard bytes that must still hold 0x55 after the
        // prompt.
        char buffer[9 + 4];
        std::memset(buffer, 0x55, sizeof buffer);
        std::strcpy(buffer, c.start);
        press(c.keys);
        ASSERT_TRUE(run([&] { prompt_line("File Name : ", 8, buffer, c.start_empty); }));
        EXPECT_STREQ(buffer, c.result);
        // A start_empty prompt clears all nine bytes, not just the first: "abc" over "OLDNAME"
        // leaves six NULs and no trace of the old name.
        if (c.start_empty) {
            // Cleared over the whole width: the typed text, then NULs.
            EXPECT_EQ(std::string(buffer, 9),
                      std::string(c.result) + std::string(9 - std::strlen(c.result), '\0'));
        }
        EXPECT_EQ(std::string(buffer + 9, 4), std::string(4, '\x55'));
        EXPECT_EQ(text_at(22, 10, 70), std::string(70, ' '));
        EXPECT_EQ(attr_at(22, 10), 0x07);
        EXPECT_EQ(attr_at(22, 79), 0x07);
        EXPECT_EQ(char_at(22, 9), 'A' + (22 * 80 + 9) % 26);
    }
}

TEST_F(MessagesTest, PromptLineShowsLabelAndField) {
    fill_pattern();
    char buffer[9] = "";
    host.type("ab");
    EXPECT_FALSE(run([&] { prompt_line("File Name : ", 8, buffer, 1); }));
    EXPECT_EQ(text_at(22, 10, 20), "File Name : ab      ");
    EXPECT_EQ(attr_at(22, 10), 0x07);
    for (int column = 22; column < 30; ++column) EXPECT_EQ(attr_at(22, column), 0x71) << column;
    // The 12-character label starts at column 10, so the field starts at 22, and two typed letters
    // put the cursor at 24. The row is in the high byte, the column in the low one.
    EXPECT_EQ(video_state().cursor, (22 << 8) | 24);
    EXPECT_LT(machine::crtc_register(0x0A), 0x10);  // the cursor is shown
}

}  // namespace
