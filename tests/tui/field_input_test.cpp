// The field input engine on the scripted machine: keys in, the text, the ending key, the cursor,
// the cells and the beeps out.
#include "tui/field_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "tui/heap.h"
#include "tui/keys.h"
#include "tui/screen.h"
#include "tui/screen_keys.h"
#include "tui/video.h"
#include "tui/window.h"

namespace {

// Scripts key presses into a simulated machine, runs an input call until it returns, then compares
// the result, the text or value, the cursor, the screen cells and the beeps. Much of the behaviour
// sits in tables, one field or key per row, which a loop in the matching test plays through. Later
// tests install screen commands and a help handler, which run inside the key reader and can
// replace the key that the engine sees. Screen keys, windows, heap failures and video state are
// shared by all tests, so the fixture resets them before and after each one.
constexpr int kRow = 5, kColumn = 10;  // every field of these tests starts here
constexpr char kMarker = '#';          // stands just before and just after the field

class FieldInputTest : public MachineFixture {
protected:
    // The base class sets up first here and tears down last below, so the toolkit's own resets run
    // while the fixture's machine is in place.
    void SetUp() override {
        MachineFixture::SetUp();
        screen_keys_reset();
        window_stack_reset();
        heap_fail_after(0);
        video_state_reset();
        video_refresh();
    }
    // Repeats the resets because a test may end with something still set, as PicturePrint does
    // after calling heap_fail_after(1).
    void TearDown() override {
        screen_keys_reset();
        window_stack_reset();
        heap_fail_after(0);
        video_state_reset();
        MachineFixture::TearDown();
    }

    // Keys as field-input codes: characters as themselves, extended keys negated.
    void press(const std::vector<int>& keys) {
        for (int k : keys) {
            // Negating gives the scan code back. Letters above 127 have to reach this list as
            // positive numbers: 0x82 is 130 and takes the character branch, while as a signed char
            // it would be negative and pass for an extended key.
            if (k < 0) host.extended(-k);
            else host.key(static_cast<uint8_t>(k), scan_code_for(static_cast<char>(k)));
        }
    }

    // Paints the field's cells blue on grey with markers on either side, cursor on cell 0.
    void paint_field(int length) {
        // Leaves the cursor on the field's first cell, which matters because field_input is given
        // no position and starts where the cursor stands. The markers and the field differ in
        // colour as well as in character.
        set_cursor(kRow, kColumn - 1);
        put_cell(kMarker, 7, 0);
        set_cursor(kRow, kColumn);
        put_cells(length, '.', 1, 7);
        set_cursor(kRow, kColumn + length);
        put_cell(kMarker, 7, 0);
        set_cursor(kRow, kColumn);
    }

    // Counts the tones at 500 since the last clear_tones, so a loop over several rows has to clear
    // them before each row.
    int beeps() const { return host.tones_at(500); }
    // The cursor is packed with the row in the high byte and the column in the low one. Row 5,
    // column 16 is 0x0510, which gives 416 - 410 = 6, the seventh cell of the field.
    int cursor_offset() const {
        return (video_state().cursor >> 8) * 80 + (video_state().cursor & 0xFF) -
               (kRow * 80 + kColumn);
    }
};

// One call of field_input and what it must leave behind. The rows use kind 1 with a picture, 0 for
// plain text, 2 for a number and -1 for a prompt line.
struct FieldCase {
    const char* name;
    int length;
    const char* start;  // the text the buffer holds at the call
    // With start_empty the old text is gone even for Escape: "Smith" in the buffer, then J, o,
    // Escape leaves "" instead of "Smith". Turning beep off does not silence the key reader: the
    // F3 row has it off and still expects five beeps for five refused keys.
    int start_empty, beep, end_when_full, upper_case, extra_key, kind;
    const char* picture;
    std::vector<int> keys;
    // Usually the key that ended the field, but with end_when_full it can be the character that
    // filled it, as '3' for K1A-2B3. Up is reported as kShiftTab.
    int result;
    const char* text;  // the buffer on return
    // The cursor stays inside a full field: 15 characters in 15 cells leave it on cell 14, not 15.
    // Left then moves it to cell 13, where a typed Z replaces the n and brings it back to 14.
    int cursor;        // the cursor's cell on return, from the field's first cell
    int beeps;
};

// In these pictures a 9 takes a digit and an X takes letters as well, while the other characters
// are literals that the engine puts in itself. Typing 212 into kPhone gives "(212) " with the
// cursor on cell 6.
const char* const kZip = "99999-9999";
const char* const kPhone = "(XXX) 999-9999";
const char* const kPostal = "XXX-XXX";
// Exactly fills a 15-cell field, so a row that appends one more key tests what happens at the end
// position.
const std::vector<int> k15 = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h',
                              'i', 'j', 'k', 'l', 'm', 'n', 'o'};

// The left side is taken by value and extended as a copy, so k15 stays whole for the next row that
// uses it.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using namespace key;

// clang-format off: one case a row pair, as the table reads
const FieldCase kFieldCases[] = {
    // Pictures.
    {"zip dash goes in by itself",
     10,
     "",
     1,
     1,
     0,
     0,
     24,
     1,
     kZip,
     {'6', '6', '2', '1', '2', kEnter},
     kEnter,
     "66212-",
     6,
     0},
    {"zip Backspace takes the dash and a digit",
     10,
     "",
     1,
     1,
     0,
     0,
     24,
     1,
     kZip,
     {'6', '6', '2', '1', '2', kBackspace, kEnter},
     kEnter,
     "6621",
     4,
     0},
    {"zip refuses a letter",
     10,
     "",
     1,
     1,
     0,
     0,
     24,
     1,
     kZip,
     {'a', '1', kEnter},
     kEnter,
     "1",
     1,
     1},
    {"phone brackets go in by themselves",
     14,
     "",
     1,
     1,
     1,
     0,
     0,
     1,
     kPhone,
     {'2', '1', '2', kEnter},
     kEnter,
     "(212) ",
     6,
     0},
    {"postal code upper-cased, ends when full",
     7,
     "",
     1,
     1,
     1,
     1,
     24,
     1,
     kPostal,
     {'k', '1', 'a', '2', 'b', '3'},
     '3',
     "K1A-2B3",
     6,
     0},
    {"Backspace inside a picture field is ignored",
     10,
     "12345-6789",
     0,
     1,
     1,
     0,
     24,
     1,
     kZip,
     {kRight, kBackspace, kEnter},
     kEnter,
     "12345-6789",
     1,
     0},
    {"Right steps over the dash",
     10,
     "12345-6789",
     0,
     1,
     1,
     0,
     24,
     1,
     kZip,
     {kRight, kRight, kRight, kRight, kRight, '0', kEnter},
     kEnter,
     "12345-0789",
     7,
     0},

    // End when full and the end position.
    {"15th character ends a full-ends field", 15, "", 1, 1, 1, 0, 0, 0, nullptr, k15, 'o',
     "abcdefghijklmno", 14, 0},
    {"16th character is refused", 15, "", 1, 1, 0, 0, 0, 0, nullptr,
     k15 + std::vector<int>{'p', kEnter}, kEnter, "abcdefghijklmno", 14, 1},
    {"Left at the end position goes to the 14th cell", 15, "", 1, 1, 0, 0, 0, 0, nullptr,
     k15 + std::vector<int>{kLeft, kEnter}, kEnter, "abcdefghijklmno", 13, 0},
    {"typing after Left overwrites the 14th character", 15, "", 1, 1, 0, 0, 0, 0, nullptr,
     k15 + std::vector<int>{kLeft, 'Z', kEnter}, kEnter, "abcdefghijklmZo", 14, 0},
    {"Del at the end position removes the 15th", 15, "", 1, 1, 0, 0, 0, 0, nullptr,
     k15 + std::vector<int>{kDel, kEnter}, kEnter, "abcdefghijklmn", 14, 0},
    {"Backspace at the end position removes the 15th", 15, "", 1, 1, 0, 0, 0, 0, nullptr,
     k15 + std::vector<int>{kBackspace, kEnter}, kEnter, "abcdefghijklmn", 14, 0},
    {"the extra ending key is refused at the end position",
     3,
     "",
     1,
     1,
     0,
     0,
     kF9,
     0,
     nullptr,
     {'a', 'b', 'c', kF9, kEnter},
     kEnter,
     "abc",
     2,
     1},

    // Leaving.
    {"Escape gives back the starting text",
     10,
     "Smith",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {'J', 'o', kEscape},
     kEscape,
     "Smith",
     2,
     0},
    {"Escape in a field started empty gives an empty text",
     10,
     "Smith",
     1,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {'J', 'o', kEscape},
     kEscape,
     "",
     2,
     0},
    {"Up is reported as Shift+Tab", 10, "", 1, 1, 0, 0, 0, 0, nullptr, {kUp}, kShiftTab, "", 0, 0},
    {"Ctrl+Home leaves", 10, "", 1, 1, 0, 0, 0, 0, nullptr, {kCtrlHome}, kCtrlHome, "", 0, 0},
    {"Ctrl+Enter leaves",
     10,
     "ab",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kEnd, kCtrlEnter},
     kCtrlEnter,
     "ab",
     2,
     0},
    {"the extra ending key leaves",
     10,
     "",
     1,
     1,
     0,
     0,
     kF9,
     0,
     nullptr,
     {'a', kF9},
     kF9,
     "a",
     1,
     0},

    // Editing keys.
    {"Ins in a full text is refused",
     5,
     "abcde",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kIns, kEnter},
     kEnter,
     "abcde",
     0,
     1},
    {"Ins opens a blank at the position",
     5,
     "abc",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kRight, kIns, kEnter},
     kEnter,
     "a bc",
     1,
     0},
    {"Tab needs more than five free cells",
     10,
     "abcde",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kTab, kEnter},
     kEnter,
     "abcde",
     0,
     1},
    {"Tab inserts five blanks",
     10,
     "abcd",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kTab, kEnter},
     kEnter,
     "     abcd",
     5,
     0},
    {"Backspace at position 0 is refused",
     10,
     "abc",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kBackspace, kEnter},
     kEnter,
     "abc",
     0,
     1},
    {"Backspace inside closes up",
     10,
     "abcd",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kRight, kRight, kBackspace, kEnter},
     kEnter,
     "acd",
     1,
     0},
    {"Right at the text's end appends a blank",
     5,
     "ab",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kEnd, kRight, 'c', kEnter},
     kEnter,
     "ab c",
     4,
     0},
    {"Ctrl+End clears the field",
     10,
     "hello",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kEnd, kCtrlEnd, 'x', kEnter},
     kEnter,
     "x",
     1,
     0},
    {"Ctrl+Left goes to the previous word",
     20,
     "one two three",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kEnd, kCtrlLeft, 'X', kEnter},
     kEnter,
     "one two Xhree",
     9,
     0},
    {"Ctrl+Right goes to the next word",
     20,
     "one two three",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kCtrlRight, 'X', kEnter},
     kEnter,
     "one Xwo three",
     5,
     0},

    // Kinds and the key reader.
    {"kind -1 refuses F6 rather than entering it",
     10,
     "",
     1,
     1,
     0,
     0,
     0,
     -1,
     nullptr,
     {kF6, 'a', kEnter},
     kEnter,
     "a",
     1,
     1},
    {"kind -1 takes a control character the reader passes",
     10,
     "",
     1,
     1,
     0,
     0,
     0,
     -1,
     nullptr,
     {11, kEnter},
     kEnter,
     "\x0b",
     1,
     0},
    {"kind 0 refuses it", 10, "", 1, 1, 0, 0, 0, 0, nullptr, {11, kEnter}, kEnter, "", 0, 1},
    {"Alt+Z is refused like other extended keys",
     10,
     "abc",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kEnd, -kScanAltZ, 'd', kEnter},
     kEnter,
     "abcd",
     4,
     1},
    {"F3 outside a form is refused by the reader",
     10,
     "abc",
     0,
     0,
     0,
     0,
     0,
     0,
     nullptr,
     {kF3, kF4, kF5, kF7, -kScanAltC, kEnter},
     kEnter,
     "abc",
     0,
     5},

    // Mended faults.
    {"Backspace on a lone bracket stays in the field",
     14,
     "",
     1,
     1,
     1,
     0,
     0,
     1,
     kPhone,
     {kBackspace, kBackspace, '7', kEnter},
     kEnter,
     "(7",
     2,
     0},
    {"Left from the end of a 1-cell field stays in the field",
     1,
     "",
     1,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {'a', kLeft, 'b', kEnter},
     kEnter,
     "b",
     0,
     0},
    {"a full picture field reads a key at its end",
     10,
     "12345-6789",
     0,
     1,
     1,
     0,
     24,
     1,
     kZip,
     {kEnd, '1', kEnter},
     kEnter,
     "12345-6789",
     9,
     1},
    {"a text longer than its field is cut to it",
     5,
     "abcdefgh",
     0,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {kEnd, kEnter},
     kEnter,
     "abcde",
     4,
     0},
    {"a zip longer than its picture is never edited past it",
     10,
     "1234567890123",
     0,
     1,
     1,
     0,
     24,
     1,
     kZip,
     {kEnd, '5', kEnter},
     kEnter,
     "1234567890",
     9,
     1},
    {"a stored zip without its dash gets it as the position passes",
     10,
     "12345",
     0,
     1,
     1,
     0,
     24,
     1,
     kZip,
     {kRight, kRight, kRight, kRight, kRight, '6', kEnter},
     kEnter,
     "12345-6",
     7,
     0},
    // Letters with accents (code page 437, as the keyboard gives them for what the terminal
    // sends) go into text fields, memo lines and prompts; pictures and numbers keep to ASCII.
    {"letters of code page 437 in a text field",
     10,
     "",
     1,
     1,
     0,
     0,
     0,
     0,
     nullptr,
     {'M', 0x81, 'l', 'l', 'e', 'r', ' ', 0xC9, 0xE1, kEnter},
     kEnter,
     "M\x81ller \xC9\xE1",
     9,
     0},
    {"a letter of code page 437 in a prompt line",
     10,
     "",
     1,
     1,
     0,
     0,
     13,
     -1,
     nullptr,
     {'J', 'o', 's', 0x82, kEnter},
     kEnter,
     "Jos\x82",
     4,
     0},
    {"a letter of code page 437 in a picture is refused",
     7,
     "",
     1,
     1,
     0,
     1,
     0,
     1,
     kPostal,
     {0x82, 'a', kEnter},
     kEnter,
     "A",
     1,
     1},
    {"a letter of code page 437 in a number is refused",
     3,
     "",
     1,
     1,
     0,
     0,
     0,
     2,
     "X99",
     {0x82, '5', kEnter},
     kEnter,
     "5",
     1,
     1},
};
// clang-format on

TEST_F(FieldInputTest, Cases) {
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each row starts the machine, the video state and
        // the tones over. Otherwise the beeps and the cursor of one row would carry into the next.
        machine::machine_reset(adapter_, &host);
        video_state_reset();
        video_refresh();
        host.clear_tones();
        paint_field(c.length);
        char buffer[90];
        // Filled with a nonzero byte, so that a terminator or blank written too far shows up in
        // the comparison after the call.
        std::memset(buffer, 0x55, sizeof buffer);
        std::memcpy(buffer, c.start, std::strlen(c.start) + 1);
        // The snapshot is taken after the starting text is copied in and before the keys run, so
        // it also holds any part of that text that lies beyond the field.
        const std::string before(buffer, sizeof buffer);
        press(c.keys);

        int result = 0;
        // A row has to finish with a key that ends its field. If the engine still waits after the
        // last key, run returns false and the test stops here instead of hanging.
        ASSERT_TRUE(run([&] {
            result = field_input(c.length, buffer,
                                 {.start_empty = c.start_empty != 0,
                                  .beep = c.beep != 0,
                                  .end_when_full = c.end_when_full != 0,
                                  .upper_case = c.upper_case != 0,
                                  .extra_key = c.extra_key,
                                  .kind = c.kind,
                                  .picture = c.picture});
        })) << "the script ran dry";

        EXPECT_EQ(result, c.result);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(cursor_offset(), c.cursor);
        EXPECT_EQ(beeps(), c.beeps);
        // The opposite check to the one on run: keys left over mean that the field ended too
        // early, for example on a key that it should have refused.
        EXPECT_TRUE(host.script_empty());
        // Nothing beyond text[length] is touched, on the screen or in the buffer.
        const size_t kept = static_cast<size_t>(c.length) + 1;
        // With length 5 and "abcdefgh" the engine may write bytes 0 to 5, the terminator included.
        // Byte 5 turns from f into zero, while "gh" and its own terminator from byte 6 on must
        // still be there.
        EXPECT_EQ(std::string(buffer + kept, sizeof buffer - kept), before.substr(kept));
        // The two markers catch drawing that runs over either edge of the field, such as a
        // Backspace that steps left of the first cell.
        EXPECT_EQ(char_at(kRow, kColumn - 1), kMarker);
        EXPECT_EQ(char_at(kRow, kColumn + c.length), kMarker);
    }
}

TEST_F(FieldInputTest, CellsShowTextAndLiteralsInTheFieldsColours) {
    paint_field(10);
    char zip[11] = "";
    // The fifth digit brings the dash with it, so the text is "66212-" before Backspace. That one
    // key then takes both the dash and the 2 and leaves "6621".
    press({'6', '6', '2', '1', '2', kBackspace, kEnter});
    ASSERT_TRUE(run([&] {
        field_input(10, zip,
                    {.start_empty = true,
                     .end_when_full = false,
                     .extra_key = 24,
                     .kind = kFieldPicture,
                     .picture = kZip});
    }));
    // The dash stays shown after Backspace took it from the text.
    EXPECT_EQ(text_at(kRow, kColumn, 10), "6621 -    ");
    // 0x71 is colour 1 on background 7, as paint_field drew it. The call is given no colours, so
    // the engine has to keep those already in the cells.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(attr_at(kRow, kColumn + i), 0x71) << i;
}

// A P in the picture hides what is typed: the buffer receives "sec" while the screen shows one X
// for each character. The unused fourth cell stays blank, so the mask follows the length of the
// text.
TEST_F(FieldInputTest, PositionsOfAPictureAreMaskedAsX) {
    paint_field(4);
    char text[5] = "";
    press({'s', 'e', 'c', kEnter});
    ASSERT_TRUE(run([&] {
        field_input(4, text,
                    {.start_empty = true,
                     .end_when_full = false,
                     .kind = kFieldPicture,
                     .picture = "PPPP"});
    }));
    EXPECT_STREQ(text, "sec");
    EXPECT_EQ(text_at(kRow, kColumn, 4), "XXX ");
}

TEST_F(FieldInputTest, BackspaceInsideRedrawsTheClosedUpText) {
    paint_field(6);
    char text[7] = "abcdef";
    press({kRight, kRight, kBackspace, kEnter});
    ASSERT_TRUE(run([&] { field_input(6, text, {.end_when_full = false}); }));
    // Two Rights put the position on c, and Backspace takes the b before it. The rest moves one
    // cell left, and the sixth cell has to be blanked or the old f would stay on the screen.
    EXPECT_EQ(text_at(kRow, kColumn, 6), "acdef ");
}

// Commands handed keys by the reader.
int g_calls = 0;
// The command in the table is a lambda without captures, so it reaches the field's text through
// this pointer. The test has to set it before the keys run.
char* g_line = nullptr;

// Two commands run in the middle of typing. F1 calls the help handler, whose 0 lets the engine
// read on without a beep or a change to the text. F7 returns kCtrlEnter in its own place, which
// ends the field as if that key had been pressed.
TEST_F(FieldInputTest, CommandsReplaceTheKeyTheEngineSees) {
    static constexpr CommandKey kKeys[] = {{key::kF7, [](int) {
                                                ++g_calls;
                                                return int{key::kCtrlEnter};
                                            }}};
    const ScreenKeys keys(kKeys, nullptr);
    field_help_install([](int) {
        ++g_calls;
        return 0;
    });
    g_calls = 0;
    paint_field(10);
    char text[11] = "";
    press({'a', kF1, 'b', kF7});
    int result = 0;
    ASSERT_TRUE(run(
        [&] { result = field_input(10, text, {.start_empty = true, .end_when_full = false}); }));
    EXPECT_EQ(result, kCtrlEnter);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(beeps(), 0);
}

// After kPositionReset the engine takes up the buffer as the command left it and starts again at
// cell 0. End puts the position behind "abcdef", Ctrl+Y swaps the text for "xyz", and Q then
// replaces the x, which gives "Qyz" with the cursor on cell 1.
TEST_F(FieldInputTest, DeleteLineSignalRestartsAtTheNewText) {
    static constexpr CommandKey kKeys[] = {{key::kCtrlY, [](int) {
                                                std::strcpy(g_line, "xyz");
                                                set_cursor(kRow, kColumn);
                                                put_chars(3, 'x');
                                                return int{key::kPositionReset};
                                            }}};
    const ScreenKeys keys(kKeys, nullptr);
    paint_field(10);
    char text[11] = "abcdef";
    g_line = text;
    press({kEnd, 25, 'Q', kEnter});  // Ctrl+Y
    ASSERT_TRUE(run([&] { field_input(10, text, {.end_when_full = false, .extra_key = 24}); }));
    EXPECT_STREQ(text, "Qyz");
    EXPECT_EQ(cursor_offset(), 1);
}

struct NumberCase {
    const char* name;
    int length, value, start_empty;
    // In the row with an inner blank, Left and Ins turn "12" into "1 2". The first Enter is
    // refused with a beep, Del closes the gap, and the second Enter returns 12.
    std::vector<int> keys;
    int result, value_after, beeps;
    // The cells as the engine leaves them, which need not agree with the value. Typing 9 over 42
    // and pressing Escape gives back 42 but leaves "92 " on the screen.
    const char* cells;
};

const NumberCase kNumberCases[] = {
    {"5 in a width-3 field starts as 5", 3, 5, 0, {kEnter}, kEnter, 5, 0, "5  "},
    {"minus as the first character", 3, 0, 1, {'-', '4', kEnter}, kEnter, -4, 0, "-4 "},
    {"minus after a digit is refused", 3, 0, 1, {'4', '-', kEnter}, kEnter, 4, 1, "4  "},
    {"a letter is refused", 3, 0, 1, {'a', '7', kEnter}, kEnter, 7, 1, "7  "},
    {"an inner blank must go before leaving",
     3,
     0,
     1,
     {'1', '2', kLeft, kIns, kEnter, kDel, kEnter},
     kEnter,
     12,
     1,
     "12 "},
    {"Escape keeps the value", 3, 42, 0, {'9', kEscape}, kEscape, 42, 0, "92 "},
    {"Escape in a field started empty gives 0", 3, 42, 1, {'9', kEscape}, kEscape, 0, 0, "9  "},
    {"a value wider than the field is cut to it", 3, 12345, 0, {kEnter}, kEnter, 123, 0, "123"},
    {"a negative value", 2, -7, 0, {kEnter}, kEnter, -7, 0, "-7"},
};

TEST_F(FieldInputTest, NumberInput) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.name);
        host.clear_tones();
        paint_field(c.length);
        press(c.keys);
        int value = c.value, result = 0;
        ASSERT_TRUE(run([&] { result = number_input(c.length, value, c.start_empty, 1, 0, 0); }));
        EXPECT_EQ(result, c.result);
        // The value can change without any typing: 12345 in a field of three cells keeps its first
        // three digits, so Enter alone returns 123. Escape restores the old value, or gives 0 when
        // the field was started empty.
        EXPECT_EQ(value, c.value_after);
        EXPECT_EQ(beeps(), c.beeps);
        EXPECT_EQ(text_at(kRow, kColumn, c.length), c.cells);
        EXPECT_EQ(char_at(kRow, kColumn + c.length), kMarker);
    }
}

TEST_F(FieldInputTest, NumberInputWithoutMemoryKeepsTheValue) {
    const size_t blocks = heap_blocks_in_use();
    // Fails the first allocation, then the second, so the second round also checks that the block
    // already taken is given back.
    for (int failing : {1, 2}) {
        heap_fail_after(failing);
        int value = 9;
        // Called without run and without scripted keys, because it has to return -1 before it
        // waits for a key.
        EXPECT_EQ(number_input(3, value, 0, 1, 0, 0), -1);
        EXPECT_EQ(value, 9);
        EXPECT_EQ(heap_blocks_in_use(), blocks);
    }
}

// The answer is 0 for blank, 1 for yes and 2 for no. A typed y or n ends the field at once and
// returns the same number as the new value; a leaving key is returned as itself and keeps the old
// value.
struct YesNoCase {
    const char* name;
    // Escape leaves when it is given as extra_key. Without that, on a blank answer, it beeps and
    // the field goes on waiting, so that row needs an n to finish.
    int value, extra_key;
    std::vector<int> keys;
    int result, value_after, beeps;
    char cell;
};

const YesNoCase kYesNoCases[] = {
    {"blank, Enter", 0, 0, {kEnter}, kEnter, 0, 0, ' '},
    {"blank, y", 0, 0, {'y'}, 1, 1, 0, 'Y'},
    {"blank, Escape beeps and keeps waiting", 0, 0, {kEscape, 'n'}, 2, 2, 1, 'N'},
    {"Y answer, Enter refused, Down leaves", 1, 0, {kEnter, kDown}, kDown, 1, 1, 'Y'},
    {"N answer, Escape as the extra key", 2, kEscape, {kEscape}, kEscape, 2, 0, 'N'},
    {"a key the reader refuses ends with 0", 0, 0, {1}, 0, 0, 1, ' '},
    {"F3 outside a form ends with 0", 1, 0, {kF3}, 0, 1, 1, 'Y'},
    {"Alt+C is no alias here", 2, 0, {-kScanAltC}, -kScanAltC, 2, 0, 'N'},
};

TEST_F(FieldInputTest, YesNoInput) {
    for (const YesNoCase& c : kYesNoCases) {
        SCOPED_TRACE(c.name);
        host.clear_tones();
        set_cursor(kRow, kColumn);
        press(c.keys);
        // No row expects -999, so a result that was not assigned cannot pass for a real one. A
        // plain 0 could, since it stands for a key that the reader refused.
        int value = c.value, result = -999;
        ASSERT_TRUE(run([&] { result = yes_no_input(value, 1, 14, 1, c.extra_key); }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(value, c.value_after);
        EXPECT_EQ(beeps(), c.beeps);
        EXPECT_EQ(char_at(kRow, kColumn), c.cell);
        // 0x1E is colour 14 on background 1, both passed in the call. The yes/no field paints its
        // own cell, so paint_field is not needed here.
        EXPECT_EQ(attr_at(kRow, kColumn), 0x1E);
        EXPECT_EQ(cursor_offset(), 0);
    }
}

TEST_F(FieldInputTest, PicturePrint) {
    struct Case {
        const char* picture;
        const char* format;
        const char* value;
        const char* shown;
    };
    // A literal uses up the character of the value at its place. With "PP-9" and "ab1234", a and b
    // are hidden as X, the dash stands where the 1 was, and the 9 shows the 2, which gives "XX-2".
    // An empty picture prints the formatted text as it is.
    const Case cases[] = {
        {kZip, "%s", "6621", "6621 -    "},
        {kPhone, "%-14.14s", "(212) 555-1234", "(212) 555-1234"},
        {"PP-9", "%s", "ab1234", "XX-2"},
        {"", "%-6.6s", "abc", "abc   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        set_cursor(kRow, kColumn);
        EXPECT_EQ(picture_print(c.picture, 1, 7, c.format, c.value), 0);
        EXPECT_EQ(text_at(kRow, kColumn, static_cast<int>(std::strlen(c.shown))), c.shown);
        EXPECT_EQ(attr_at(kRow, kColumn), 0x71);
    }
    // The failure is armed after the table, so the cases above run with a working heap. The call
    // then reports the failed allocation as -1.
    heap_fail_after(1);
    EXPECT_EQ(picture_print(kZip, 1, 7, "%s", "1"), -1);
}

TEST_F(FieldInputTest, KeyReader) {
    struct Case {
        const char* name;
        // A character of 0 marks an extended key, which the scan code then tells apart. The typed
        // letters 130 and 255 come the other way round, with a scan code of 0.
        uint8_t character, scan;
        int field, yes_no;  // what field_key and yes_no_key return
        int beeps;          // from each reader
    };
    const Case cases[] = {
        {"letter", 'a', 0x1E, 'a', 'a', 0},
        {"Backspace", 8, 0x0E, 8, 8, 0},
        {"Ctrl+A", 1, 0x1E, 0, 0, 1},
        {"Ctrl+X", 24, 0x2D, 0, 0, 1},
        {"DEL character", 127, 0x0E, 0, 0, 1},
        {"code 130 (a typed \u00e9)", 130, 0, 130, 130, 0},
        {"code 255", 255, 0, 255, 255, 0},
        {"Ctrl+C", 3, 0x2E, kCtrlC, kCtrlC, 0},
        {"Ctrl+Y outside the memo editor", 25, 0x15, 25, 0, 0},
        {"Escape without a quit command", 27, 0x01, 27, 27, 0},
        {"F6", 0, kScanF6, kF6, kF6, 0},
        {"F3 without a form", 0, kScanF3, 0, 0, 1},
        {"Alt+C without a form", 0, kScanAltC, 0, -kScanAltC, 1},
        {"Alt+Z", 0, kScanAltZ, -kScanAltZ, -kScanAltZ, 0},
        {"Alt+D outside the memo editor", 0, kScanAltD, -kScanAltD, -kScanAltD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.clear_tones();
        // Queued twice because each of the two readers takes one key from the script.
        host.key(c.character, c.scan);
        host.key(c.character, c.scan);
        int field = -999, yes_no = -999;
        ASSERT_TRUE(run([&] { field = field_key(); }));
        const int field_beeps = beeps();
        host.clear_tones();
        ASSERT_TRUE(run([&] { yes_no = yes_no_key(); }));
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(yes_no, c.yes_no);
        EXPECT_EQ(field_beeps, c.beeps);
        // The beeps column is compared with the field reader's count, and the two readers can
        // differ: Ctrl+Y is 25 without a beep for field_key but refused by yes_no_key. The second
        // count is therefore checked against that reader's own 0.
        if (c.yes_no == 0) {
            EXPECT_EQ(beeps(), 1);
        }
    }
}

TEST_F(FieldInputTest, KeyReaderHandsKeysToTheirCommands) {
    // Static, so that the lambdas can use it without a capture, which they need to be plain
    // functions in the table. It outlives the test body and is therefore cleared first.
    static std::vector<std::string> calls;
    calls.clear();
    field_help_install([](int k) {
        calls.push_back("help");
        return k;
    });
    // The screen's keys; without line editing the same table stops before Ctrl+Y and Ctrl+N.
    static constexpr CommandKey kKeys[] = {
        {key::kF2,
         [](int) {
             calls.push_back("save");
             return int{key::kPassEnd};
         }},
        {key::kF3,
         [](int k) {
             calls.push_back("f3");
             return k;
         }},
        {key::kF4,
         [](int k) {
             calls.push_back("f4");
             return k;
         }},
        {key::kF5,
         [](int k) {
             calls.push_back("f5");
             return k;
         }},
        {key::kF7,
         [](int) {
             calls.push_back("f7");
             return int{key::kCtrlEnter};
         }},
        {key::kF10,
         [](int k) {
             calls.push_back("quit");
             return k;
         }},
        {key::kCtrlY,
         [](int) {
             calls.push_back("delete");
             return int{key::kPositionReset};
         }},
        {key::kCtrlN,
         [](int) {
             calls.push_back("insert");
             return int{key::kPositionReset};
         }},
    };
    // Counts the entries from F2 to F10, which come before the two line-editing commands. A new
    // command that should work without line editing has to go ahead of Ctrl+Y, and this number has
    // to grow with it.
    constexpr int kWithoutLineEditing = 6;

    struct Case {
        uint8_t character, scan;
        int line_editing;
        const char* command;  // the command field_key calls, or "" for none
        // Commands that return their argument show which code they were handed. Alt+C runs the F3
        // command but comes back as -kScanAltC, so an alias selects the command without changing
        // the key. The save command returns kPassEnd whichever of its keys was pressed.
        int result;
    };
    const Case cases[] = {
        {0, kScanF1, 0, "help", kF1},
        {0, kScanF2, 1, "save", kPassEnd},
        {0, kScanAltS, 1, "save", kPassEnd},
        {0, kScanAltW, 1, "save", kPassEnd},
        {0, kScanF3, 0, "f3", kF3},
        {0, kScanAltC, 0, "f3", -kScanAltC},
        {0, kScanAltP, 0, "f4", -kScanAltP},
        {0, kScanAltL, 0, "f5", -kScanAltL},
        {0, kScanF7, 0, "f7", kCtrlEnter},
        {0, kScanF10, 1, "quit", kF10},
        {0, kScanAltQ, 1, "quit", -kScanAltQ},
        {0, kScanAltX, 1, "quit", -kScanAltX},
        {27, 0x01, 1, "quit", kEscape},
        {0, kScanAltD, 1, "delete", kPositionReset},
        {25, 0x15, 1, "delete", kPositionReset},
        {0, kScanAltI, 1, "insert", kPositionReset},
        {14, 0x31, 1, "insert", kPositionReset},
        {0, kScanAltD, 0, "", -kScanAltD},
        {14, 0x31, 0, "", 14},
        {0, kScanF8, 1, "", kF8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int{k.character} << "/" << int{k.scan});
        calls.clear();
        const int count =
            k.line_editing != 0 ? static_cast<int>(std::size(kKeys)) : kWithoutLineEditing;
        // Built anew for each row, since the number of active entries changes. With six, Alt+D
        // finds no command and comes back as -kScanAltD; with all eight it runs the delete
        // command.
        const ScreenKeys keys(kKeys, count, nullptr);
        host.key(k.character, k.scan);
        int result = 0;
        ASSERT_TRUE(run([&] { result = field_key(); }));
        EXPECT_EQ(result, k.result);
        // The empty check comes first because front() on an empty vector is undefined; no call at
        // all is compared as "".
        EXPECT_EQ(calls.empty() ? std::string() : calls.front(), k.command);
    }

    // The yes/no reader: function keys only, Escape without the quit command.
    const ScreenKeys keys(kKeys, nullptr);
    // Both keys run a command through field_key in the table above, so an empty list here shows
    // that yes_no_key does not follow these Alt aliases.
    for (int scan : {kScanAltS, kScanAltD}) {
        calls.clear();
        host.key(0, static_cast<uint8_t>(scan));
        ASSERT_TRUE(run([] { yes_no_key(); }));
        EXPECT_TRUE(calls.empty()) << scan;
    }
    calls.clear();
    host.escape().extended(kScanF10);
    int escape = 0, f10 = 0;
    ASSERT_TRUE(run([&] {
        escape = yes_no_key();
        f10 = yes_no_key();
    }));
    EXPECT_EQ(escape, kEscape);
    EXPECT_EQ(f10, kF10);
    // Two keys were read but one call is expected: Escape came back without running the quit
    // command, and F10 ran it.
    EXPECT_EQ(calls, std::vector<std::string>{"quit"});
}

}  // namespace
