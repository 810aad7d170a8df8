// The Defaults screen on the scripted front end: the values over the DEFAULT SETTINGS frame
// cell for cell, the keys of the screen, and what Control+Enter, Escape, PgUp and PgDn do with
// the default record, the printer options and PRX.CFG.
#include "settings/defaults_screen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "core/colours.h"
#include "core/default_record.h"
#include "core/help.h"
#include "core/help_texts.h"
#include "core/mailing_list.h"
#include "core/printer_options.h"
#include "core/status_panel.h"
#include "settings/config.h"
#include "settings/settings_screen_fixture.h"
#include "tui/window.h"

namespace {

// The text must not be longer than n: the subtraction is unsigned and would wrap to a huge length,
// making the string constructor throw.
std::string padded(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// Where each of the fourteen items stands, in item order.
const std::pair<int, int> kPlaces[kDefaultsItemCount] = {
    {2, 42},  {3, 42},  {4, 42},  {5, 42},  {6, 42},  {6, 52},  {7, 42},
    {11, 42}, {12, 42}, {13, 42}, {14, 42}, {14, 62}, {17, 60}, {18, 60},
};

// Enter on the first twelve items: to the Epson question.
ScriptedHost& to_epson(ScriptedHost& h) {
    // Enter moves one item on, so twelve of them lead from item 0 to item 12. The host is returned
    // so that a case can chain further keys.
    for (int i = 0; i < 12; ++i) h.enter();
    return h;
}

// Every test starts with the same sample in memory and in PRX.CFG, so an edit can be told apart
// both from what was there and from what was saved.
class DefaultsScreen : public SettingsScreenFixture {
protected:
    DefaultsScreen() : SettingsScreenFixture(defaults_screen) {}
    void SetUp() override {
        // The base class starts the program first; the sample then replaces the values that the
        // start put in memory.
        SettingsScreenFixture::SetUp();
        set_sample();
    }

    // A default record and options of our own, saved to PRX.CFG.
    static void set_sample() {
        uint8_t* r = default_record();
        field_set(r, kCompany, "Acme Widgets");
        field_set(r, kAddress1, "12 Elm St");
        field_set(r, kAddress2, "");
        field_set(r, kCity, "Springfield");
        field_set(r, kState, "IL");
        field_set(r, kZip, "66212-");
        field_set(r, kKey, "KEY1");
        field_set(r, kLast, "Smith");
        field_set(r, kFirst, "Jo");
        field_set(r, kNotes, "Sales");
        field_set(r, kPhone1, "(217) 555-0100");
        field_set(r, kExt, "12");
        // For both options 1 is shown as Y and 2 as N, so the sample answers Y to the Epson
        // question and N to the memo heading.
        printer_options() = PrinterOptions{1, 2};
        // Without this write, Escape and PgUp, which go back to the file, would bring back
        // something other than the sample.
        config_write();
    }

    static std::string company() { return field_string(default_record(), kCompany); }
};

TEST_F(DefaultsScreen, ValuesOverTheFrameCellForCell) {
    // The frame alone, as the help display draws it over this main screen.
    Window* window = nullptr;
    // Draws the frame by itself to get a reference picture; the expected screen is that picture
    // with only the cells of the values replaced. The window is closed again so that the screen
    // under test starts from the plain main screen.
    ASSERT_TRUE(run([&] { window = help_show(&kHelpDefaultSettings, 0); }));
    const std::string frame = screen_bytes();
    ASSERT_TRUE(run([&] { window_close(window); }));

    EXPECT_FALSE(run_screen());  // dry in Company
    struct Value {
        int row, column;
        std::string text;
    };
    const Value values[] = {
        {2, 42, padded("Acme Widgets", 30)},
        {3, 42, padded("12 Elm St", 25)},
        {4, 42, padded("", 25)},
        {5, 42, padded("Springfield", 20)},
        {6, 42, "IL"},
        {6, 52, "66212-    "},
        {7, 42, "KEY1  "},
        {11, 42, padded("Smith", 15)},
        {12, 42, padded("Jo", 10)},
        {13, 42, padded("Sales", 15)},
        {14, 42, "(217) 555-0100"},
        {14, 62, "12  "},
        {17, 60, "Y"},
        {18, 60, "N"},
    };
    std::string expected = frame;
    for (const Value& v : values)
        for (size_t i = 0; i < v.text.size(); ++i) {
            // A cell is two bytes, the character and then its attribute, in rows of 80. Company at
            // row 2, column 42 begins at byte (2 * 80 + 42) * 2 = 404.
            const size_t cell = static_cast<size_t>((v.row * 80 + v.column) * 2) + 2 * i;
            expected[cell] = v.text[i];
            expected[cell + 1] = 0x71;  // blue on light grey
        }
    const std::string shown = screen_bytes();
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            const size_t cell = static_cast<size_t>((row * 80 + column) * 2);
            // Compared cell by cell so that a failure names the row and column instead of printing
            // two whole screens.
            EXPECT_EQ(shown.substr(cell, 2), expected.substr(cell, 2))
                << "row " << row << ", column " << column;
        }
    EXPECT_EQ(cursor(), kPlaces[0]);
    EXPECT_FALSE(cursor_hidden());
}

TEST_F(DefaultsScreen, KeysMoveThroughTheFourteenItems) {
    // Stops at item 12 because Enter has no effect on a Y/N answer; item 13 is reached with Down
    // or Up in the cases below.
    for (int item = 0; item < 13; ++item) {
        SCOPED_TRACE(item);
        restart();
        enters(item);
        EXPECT_FALSE(run_screen());
        // The Phone's picture begins with "(", which the field input enters by itself.
        const std::pair<int, int> place = item == 10 ? std::make_pair(14, 43) : kPlaces[item];
        EXPECT_EQ(cursor(), place);
    }
    // These cases compare the cursor with kPlaces directly, so none may end on the Phone, item 10,
    // where the cursor stands one column further right.
    expect_keys_reach(
        {
            {"Down from the Epson question to the memo heading",
             [](ScriptedHost& h) { to_epson(h).extended(key::kScanDown); }, 13},
            {"Down on the memo-heading question goes to Company",
             [](ScriptedHost& h) { to_epson(h).extended(key::kScanDown).extended(key::kScanDown); },
             0},
            {"Up on Company goes to the memo-heading question",
             [](ScriptedHost& h) { h.extended(key::kScanUp); }, 13},
            {"Up on the Epson question goes to Ext",
             [](ScriptedHost& h) { to_epson(h).extended(key::kScanUp); }, 11},
            {"Shift+Tab goes back one",
             [](ScriptedHost& h) { h.enter().extended(key::kScanShiftTab); }, 0},
            {"Enter and Control+Enter do nothing on a Y/N answer",
             [](ScriptedHost& h) { to_epson(h).enter().key(10, 0x1C); }, 12},
            {"y answers and stays", [](ScriptedHost& h) { to_epson(h).type("y"); }, 12},
            {"PgDn stays", [](ScriptedHost& h) { h.enter().enter().extended(key::kScanPgDn); }, 2},
            {"PgUp goes to Company",
             [](ScriptedHost& h) { h.enter().enter().extended(key::kScanPgUp); }, 0},
        },
        kPlaces);
}

// The thirtieth character fills Company and sends the cursor back to the first column of the same
// item instead of on to Address 1. A further key therefore overwrites the "A" at the start.
TEST_F(DefaultsScreen, AFullFieldEndsAndIsEditedAgainFromItsFirstColumn) {
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    host.type(thirty);
    EXPECT_FALSE(run_screen());
    EXPECT_EQ(company(), thirty);
    EXPECT_EQ(cursor(), kPlaces[0]);

    restart();
    set_sample();
    host.type(thirty + "Z");
    EXPECT_FALSE(run_screen());
    EXPECT_EQ(company(), "Z" + thirty.substr(1));  // overwrite from the first column
    EXPECT_EQ(cursor(), std::make_pair(2, 43));
}

TEST_F(DefaultsScreen, ControlEnterKeepsTheEditsForTheRunOnly) {
    const std::string file = read_file("PRX.CFG");
    const std::string before = screen_bytes();
    // Control+End empties the field from the cursor on; without it "Beta" would overwrite only the
    // first four letters of "Acme Widgets".
    host.extended(key::kScanCtrlEnd).type("Beta").enter();
    enters(4);  // to the Zip
    // Typed over "66212-" without clearing it first, so the fifth digit and the hyphen stay and
    // the result is "10002-".
    host.type("1000");
    host.extended(key::kScanDown);
    enters(6);  // to the Epson question
    // The first Down goes to the memo heading and the second round to Company. The move is needed
    // because Control+Enter does nothing while a Y/N answer is being edited.
    host.type("n").extended(key::kScanDown).extended(key::kScanDown);
    ctrl_enter();
    ASSERT_TRUE(run_screen());
    EXPECT_EQ(company(), "Beta");
    EXPECT_EQ(field_string(default_record(), kZip), "10002-");
    EXPECT_EQ(printer_options().epson, 2);
    EXPECT_EQ(printer_options().memo_heading, 2);
    // The edits reach the record and the options, but the file keeps its bytes, so they last only
    // until the settings are next read.
    EXPECT_EQ(read_file("PRX.CFG"), file);
    EXPECT_EQ(screen_bytes(), before);  // the window closed, the main screen as it was
    EXPECT_TRUE(cursor_hidden());
}

TEST_F(DefaultsScreen, ZipPhoneAndExtEditUnderTheirRules) {
    enters(5);
    host.extended(key::kScanCtrlEnd).type("6621").enter();  // Zip
    enters(4);
    // Only the ten digits are typed; the field's picture supplies the brackets, the space and the
    // hyphen of "(816) 555-0123".
    host.extended(key::kScanCtrlEnd).type("8165550123").enter();  // Phone
    host.extended(key::kScanCtrlEnd).type("x4");                  // Ext: x is refused
    ctrl_enter();
    ASSERT_TRUE(run_screen());
    // A Zip of fewer than five digits is stored as typed, with no hyphen after it.
    EXPECT_EQ(field_string(default_record(), kZip), "6621");
    EXPECT_EQ(field_string(default_record(), kPhone1), "(816) 555-0123");
    EXPECT_EQ(field_string(default_record(), kExt), "x4");
    // Refused keys beep in the Zip and Phone (letters there) but not in Company.
    restart();
    // Tones from the run above must not count: the total below is for the two keys typed next, "!"
    // in Company, which is silent, and "a" in the Zip.
    host.clear_tones();
    host.type("!");
    enters(5);
    host.type("a");
    EXPECT_FALSE(run_screen());
    EXPECT_EQ(host.tones_at(500), 1);
}

// Escape re-reads the whole file, not just the fields of this screen, so colours changed in memory
// without being saved go back as well, and the main screen has to be redrawn.
TEST_F(DefaultsScreen, EscapeGoesBackToTheFileIncludingUnsavedColours) {
    // Colours changed for the run only (Control+Enter in the Colours screen), main screen drawn.
    colours().screen_background = 4;
    colours().box_borders = 14;
    redraw_main_screen();
    host.type("New").enter();
    enters(11);
    host.type("n");
    host.escape();
    ASSERT_TRUE(run_screen());
    EXPECT_EQ(company(), "Acme Widgets");
    EXPECT_EQ(printer_options().epson, 1);
    EXPECT_EQ(colours().screen_background, 0);
    EXPECT_EQ(colours().box_borders, 7);
    // The main screen stands again in the colours now in force.
    const std::string shown = screen_bytes();
    redraw_main_screen();
    EXPECT_EQ(shown, screen_bytes());
    // Attribute 0x07 is foreground 7 on background 0, where the unsaved change had set background
    // 4.
    EXPECT_EQ(attr_at(5, 40), 0x07);
    EXPECT_TRUE(cursor_hidden());
}

// The empty name removes PRX.CFG and the other text makes it unreadable. With no file to go back
// to, Escape must return to the values held when the screen was opened.
TEST_F(DefaultsScreen, EscapeWithoutAReadableFileKeepsNoChange) {
    for (const char* file : {"", "damaged\r\n"}) {
        SCOPED_TRACE(file);
        restart();
        set_sample();
        // Must follow set_sample(), which writes a good PRX.CFG of its own.
        replace_config(file);
        const std::string before = screen_bytes();
        host.extended(key::kScanCtrlEnd).type("Gone").enter();
        enters(11);
        host.type("n");
        host.escape();
        ASSERT_TRUE(run_screen());
        EXPECT_EQ(company(), "Acme Widgets");
        EXPECT_EQ(printer_options().epson, 1);
        EXPECT_EQ(screen_bytes(), before);
    }
}

TEST_F(DefaultsScreen, PgUpShowsTheFileValuesEverywhere) {
    // A first run without any keys records how the screen looks on entry; after PgUp the second
    // run has to match it byte for byte.
    EXPECT_FALSE(run_screen());
    const std::string entered = screen_bytes();

    restart();
    set_sample();
    host.extended(key::kScanCtrlEnd).type("Other").enter();
    enters(6);
    host.type("Jones").enter();  // Last Name
    enters(4);
    // Both answers are turned round, Epson to 2 and the memo heading to 1, so the checks for 1 and
    // 2 at the end prove that PgUp restored each of them.
    host.type("n").extended(key::kScanDown).type("y");
    host.extended(key::kScanPgUp);
    EXPECT_FALSE(run_screen());
    EXPECT_EQ(screen_bytes(), entered);
    EXPECT_EQ(cursor(), kPlaces[0]);
    EXPECT_EQ(company(), "Acme Widgets");
    EXPECT_EQ(field_string(default_record(), kLast), "Smith");
    EXPECT_EQ(printer_options().epson, 1);
    EXPECT_EQ(printer_options().memo_heading, 2);
}

TEST_F(DefaultsScreen, PgDnSavesAndARestartReadsItBack) {
    host.extended(key::kScanCtrlEnd).type("Saved Co").enter();
    enters(11);
    host.type("n").extended(key::kScanDown).type("y").extended(key::kScanPgDn);
    // PgDn saves without leaving the screen, so the run ends for want of keys and not by
    // returning.
    ASSERT_FALSE(run_screen());
    const std::string file = read_file("PRX.CFG");
    EXPECT_EQ(file.substr(0, 10), "Saved Co\r\n");
    // The last line holds the two printer options, Epson 2 and memo heading 1; with its CR LF it
    // is five bytes long.
    EXPECT_EQ(file.substr(file.size() - 5), "2 1\r\n");

    // Drops the settings in memory so that the values checked after config_read can only come from
    // the file.
    reset_program_state();
    ASSERT_TRUE(run([] { config_read(); }));
    EXPECT_EQ(company(), "Saved Co");
    EXPECT_EQ(printer_options().epson, 2);
    EXPECT_EQ(printer_options().memo_heading, 1);
}

TEST_F(DefaultsScreen, PgDnThatCannotReplaceTheFileShowsMessage56) {
    const std::string file = read_file("PRX.CFG");
    // Refuses the step that would put the new file in place of the old one, so PRX.CFG must keep
    // its earlier bytes.
    machine::host_file_calls().rename = [](const char*, const char*) {
        errno = EACCES;
        return -1;
    };
    host.extended(key::kScanCtrlEnd).type("Unsaved").enter().extended(key::kScanPgDn);
    EXPECT_FALSE(run_screen());  // dry in the error box
    machine::host_file_calls_reset();
    // Offset 9 centres the message of 32 characters in the 50 taken from the screen: 9 + 32 + 9.
    EXPECT_EQ(text_at(11, 16, 50).find("Couldn't open configuation file."), 9u);
    EXPECT_EQ(read_file("PRX.CFG"), file);
    // The failed save does not undo the edit, which stays in the default record.
    EXPECT_EQ(company(), "Unsaved");
}

TEST_F(DefaultsScreen, F1ShowsUtilitiesAndEditingGoesOn) {
    enters(12);
    host.extended(key::kScanF1);
    EXPECT_FALSE(run_screen());
    EXPECT_NE(row_text(0).find(" UTILITIES "), std::string::npos) << row_text(0);

    // One text field and one Y/N question, the two kinds of item, each of which has to resume its
    // own editing after the help closes.
    for (int item : {0, 12}) expect_help_closes_back_to(item, kPlaces[item]);
}

TEST_F(DefaultsScreen, NoMemoryForTheWindowChangesNothing) {
    const std::string before = screen_bytes();
    // Makes the memory for the window run out; the base TearDown sets this back to 0 for the next
    // test.
    heap_fail_after(1);
    // Would overwrite the first letter of Company if the screen opened after all, and the run
    // would then end dry instead of returning.
    host.type("x");
    ASSERT_TRUE(run_screen());
    EXPECT_EQ(screen_bytes(), before);
    EXPECT_EQ(company(), "Acme Widgets");
    // The single tone is the only sign of the failure, as the main screen stays exactly as it was.
    EXPECT_EQ(host.tones_at(500), 1);
}

}  // namespace
