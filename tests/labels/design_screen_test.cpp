// The Design screen and the test label on the scripted front end: the screen cell for cell,
// every key of the screen, the rotary cards, the ad line, saving and restoring the format, the
// status panel afterwards, and F2 in the menus.
#include "labels/design_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "labels/test_label.h"
#include "lists/list_builder.h"
#include "shell/main_menu.h"
#include "support/program_fixture.h"
#include "tui/keys.h"

namespace {

constexpr int kYellow = 14, kBlack = 0, kGrey = 7, kLightCyan = 11, kBlue = 1, kWhite = 15;

// The background goes in the high four bits: yellow on grey is 7 * 16 + 14 = 0x7E.
int attr(int foreground, int background) { return background * 16 + foreground; }

// The glyphs of `count` cells of a UTF-8 screen row from `column`.
std::string glyphs(const std::string& row, int column, int count) {
    // Columns are counted in characters, not bytes, since a box-drawing character takes three
    // bytes but one cell. The lead byte gives the length of each sequence, so the row must be
    // valid UTF-8; a row that ends early gives a shorter result.
    std::string out;
    int cell = 0;
    for (size_t i = 0; i < row.size();) {
        size_t length = 1;
        const auto lead = static_cast<unsigned char>(row[i]);
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        if (cell >= column && cell < column + count) out += row.substr(i, length);
        i += length;
        ++cell;
    }
    return out;
}

int glyph_count(const std::string& text) {
    int n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, which leaves one count for each
    // character.
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// Every test starts with the program running and one contact in the working record, which the test
// label prints. Address 2 and Phone #2 stay empty unless a test fills them.
class DesignScreen : public StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        uint8_t* r = app().working_record;
        // Cleared first, so that nothing is left in the fields that are not set below.
        std::memset(r, 0, kRecordLength);
        field_set(r, kFirst, "Ann");
        field_set(r, kLast, "Adams");
        field_set(r, kCompany, "Acme Tools");
        field_set(r, kAddress1, "1 Main St");
        field_set(r, kCity, "Olathe");
        field_set(r, kState, "KS");
        field_set(r, kZip, "66212-1234");
        field_set(r, kPhone1, "(913) 555-1234");
        field_set(r, kExt, "12");
        field_set(r, kNotes, "Buys in bulk");
    }
    std::string cells(int row, int column, int count) const {
        return glyphs(host.screen_text(row), column, count);
    }
    int cell_attr(int row, int column) const { return host.screen_attribute(row, column); }
    // Runs the screen with the keys scripted so far and Esc after them.
    void design(bool leave = true) {
        // With leave, Esc ends the screen and run() returns true. Without it the script runs dry,
        // run() returns false and the screen stays as it was, ready to be read cell by cell.
        if (leave) host.escape();
        EXPECT_EQ(run([] { design_screen(); }), leave);
    }
    // The order is that of the keys on the screen: key 1 is the first flag, key 9 the ninth and
    // key 0, Notes, the last.
    static std::vector<int> flags() {
        const LabelFormat& f = label_format();
        return std::vector<int>(f.field_flags, f.field_flags + kLabelFieldCount);
    }
    // Across, width code, lines: the same order as start and numbers in KeyCase.
    static std::vector<int> numbers() {
        const LabelFormat& f = label_format();
        return {f.labels_across, f.width_code, f.lines_per_label};
    }
};

TEST_F(DesignScreen, ShowsItsFrameFieldsValuesAndTheTestLabel) {
    design(false);  // the script runs dry while the screen waits
    const char* frame[24] = {
        "┌─SELECTED FIELDS─┐",
        "│ 1  Name        √│",
        "│ 2  Company     √│",
        "│ 3  Address 1   √│",
        "│ 4  Address 2    │",
        "│ 5  Phone #1     │",
        "│ 6  Phone #2     │",
        "│ 7  City,St,Zip  │",
        "│ 8  City,State  √│",
        "│ 9  Zip         √│",
        "│ 0  Notes        │",
        "├─────────────────┤",
        "│     PgDn        │",
        "│  Design to Disk │",
        "├─────────────────┤",
        "│     PgUp        │",
        "│Design from Disk │",
        "├────────┬────────┼───────┬──────────┬─────────┬──────┐",
        "│   F5   │  F6    │  F7   │   F8     │   F9    │ Esc  │",
        "│ Across │ Width  │ Lines │ Default  │ Ad Line │ Quit │",
        "│   1    │   3\"   │   5   │ Settings │         │      │",
        "├────────┴────────┴───────┴──────────┴─────────┴──────┤",
        "│ Ad Line :                                           │",
        "└─────────────────────────────────────────────────────┘",
    };
    // Each row is compared over its own width, 19 cells at the top and 55 from row 17 on, so the
    // test label to the right of the field list is left out.
    for (int row = 0; row < 24; ++row) {
        const std::string expected = frame[row];
        EXPECT_EQ(cells(row, 10, glyph_count(expected)), expected) << "row " << row;
    }
    // Markup colours: grey frame, white keys, light cyan words.
    EXPECT_EQ(cell_attr(0, 10), attr(kGrey, kBlack));
    EXPECT_EQ(cell_attr(0, 12), attr(kLightCyan, kBlack));  // SELECTED
    EXPECT_EQ(cell_attr(18, 14), attr(kWhite, kBlack));     // F5
    // Fields: the light bar on Name (selected), a selected and an unselected entry.
    EXPECT_EQ(cell_attr(1, 12), attr(kYellow, kGrey));
    // Columns 12 and 27 are the two ends of the light bar, so the whole entry is covered, check
    // mark included.
    EXPECT_EQ(cell_attr(1, 27), attr(kYellow, kGrey));
    EXPECT_EQ(cell_attr(2, 12), attr(kYellow, kBlack));
    EXPECT_EQ(cell_attr(4, 12), attr(kLightCyan, kBlack));
    EXPECT_EQ(cell_attr(20, 14), attr(kYellow, kBlack));
    EXPECT_EQ(cell_attr(20, 21), attr(kYellow, kBlack));
    EXPECT_EQ(cell_attr(22, 22), attr(kGrey, kBlack));  // no ad line: no bar

    // The test label: 3-inch, 5 lines, double border at row 1, column 29.
    EXPECT_EQ(cells(1, 29, 30), "╔════════ TEST LABEL ════════╗");
    // First and last name are joined on one line. The five selected fields fill the five lines of
    // the label exactly.
    EXPECT_EQ(cells(2, 29, 30), "║ Ann Adams                  ║");
    EXPECT_EQ(cells(3, 29, 30), "║ Acme Tools                 ║");
    EXPECT_EQ(cells(4, 29, 30), "║ 1 Main St                  ║");
    EXPECT_EQ(cells(5, 29, 30), "║ Olathe, KS.                ║");
    EXPECT_EQ(cells(6, 29, 30), "║ 66212-1234                 ║");
    EXPECT_EQ(cells(7, 29, 30), "╚════════════════════════════╝");
    EXPECT_EQ(cell_attr(2, 31), attr(3, 0));  // Setting Prompts on Screen Background
    EXPECT_EQ(cell_attr(1, 29), attr(7, 0));  // Box Borders
    EXPECT_EQ(cell_attr(1, 40), attr(7, 0));  // the title too
}

TEST_F(DesignScreen, TestLabelPhonesExtensionNotesAndBudget) {
    LabelFormat& f = label_format();
    for (int& flag : f.field_flags) flag = 0;
    f.field_flags[kLabelPhone1] = f.field_flags[kLabelPhone2] = f.field_flags[kLabelNotes] = 1;
    f.lines_per_label = 2;  // Notes is left off
    // The area code has a blank in it, so the label prints the number without it; the complete one
    // of Phone #1 is kept, with the extension after it.
    field_set(app().working_record, kPhone2, "( 13) 555-9876");
    design(false);
    EXPECT_EQ(cells(2, 29, 30), "║ (913) 555-1234  Ext:12     ║");
    EXPECT_EQ(cells(3, 29, 30), "║ 555-9876                   ║");
    // The bottom border right after two lines proves that the line limit holds: three fields are
    // selected, but the phones have used up both lines.
    EXPECT_EQ(cells(4, 29, 30), "╚════════════════════════════╝");
}

TEST_F(DesignScreen, RotaryCardsAndTheirOutline) {
    // One across, 5 inch, F7 from 5 lines: 6, then the 3 x 5 card.
    label_format().width_code = 4;
    label_format().field_flags[kLabelNotes] = 1;
    // Five lines become 6, then 7, the value that stands for the rotary card and is shown as R5 at
    // this width.
    host.extended(key::kScanF7).extended(key::kScanF7);
    design(false);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(cells(20, 31, 2), "R5");
    EXPECT_EQ(cells(1, 29, 50), "╔════════════ 3x5\" ROTARY FILE CARD ═════════════╗");
    EXPECT_EQ(cells(2, 29, 16), "║      Ann Adams");  // text column 6
    EXPECT_EQ(cells(7, 29, 14), "║ Buys in bulk");    // Notes at column 1
    EXPECT_EQ(cells(13, 29, 50), "║          ███                        ███        ║");
    EXPECT_EQ(cells(14, 29, 50), "║           █                          █         ║");
    EXPECT_EQ(cells(15, 29, 1), "╚");  // 13 rows inside: rows 2-14

    // F6 then: 2.5 inch and a 6-line label.
    reset_program_state();
    start_program();
    label_format().width_code = 3;
    host.extended(key::kScanF7).extended(key::kScanF7).extended(key::kScanF6);
    design(false);
    // F7 twice had reached the card at width code 3. F6 moves on to code 4 and also takes the
    // lines from 7 back to 6, so a card does not carry over to the new width.
    EXPECT_EQ(numbers(), (std::vector<int>{1, 4, 6}));
    EXPECT_EQ(cells(20, 31, 2), " 6");
}

TEST_F(DesignScreen, TwoByFourCardOutline) {
    // One across at width code 3 with 7 lines is the 2x4 card. The box is 40 cells wide, ten to
    // the inch, as the 3-inch label takes 30 and the 5-inch card 50.
    label_format().width_code = 3;
    label_format().lines_per_label = 7;
    design(false);
    EXPECT_EQ(cells(1, 29, 40), "╔═══════ 2x4\" ROTARY FILE CARD ════════╗");
    EXPECT_EQ(cells(13, 29, 40), "║        ███                ███        ║");
    EXPECT_EQ(cells(14, 29, 40), "║         █                  █         ║");
}

struct KeyCase {
    const char* name;
    std::vector<int> start;  // across, width code, lines
    std::vector<int> keys;   // characters as themselves, extended keys as negated scan codes
    std::vector<int> numbers;
    std::vector<int> flags;
    int beeps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class DesignKeys : public DesignScreen, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DesignKeys, ChangeTheFormatWithinItsRules) {
    const KeyCase& c = GetParam();
    LabelFormat& f = label_format();
    // The start values go straight into the shared format, so a case can begin at a limit without
    // the keys that lead there. The flags are left as the started program has them.
    f.labels_across = c.start[0];
    f.width_code = c.start[1];
    f.lines_per_label = c.start[2];
    for (int k : c.keys) {
        if (k < 0) host.extended(-k);
        else if (k == key::kEnter) host.enter();
        else host.type(std::string(1, static_cast<char>(k)));
    }
    // Adds the closing Esc, so every case also shows that its keys leave the screen able to
    // return.
    design();
    EXPECT_EQ(numbers(), c.numbers);
    EXPECT_EQ(flags(), c.flags);
    EXPECT_EQ(host.tones_at(500), c.beeps);
}

// Name, Company, Address 1, City,State and Zip, in the order of flags().
const std::vector<int> kBuiltIn = {1, 1, 1, 0, 0, 0, 0, 1, 1, 0};

// City,St,Zip excludes City,State and Zip: a key that would select both beeps and changes nothing.
// F5 goes 4, 5, 1, 2 but is silently refused at two across with width code 3. F6 wraps to 0 after
// code 2 at three across, after 3 at two across, and reaches 4 only at one across. F7 allows 7
// lines only at one across with code 3 or 4, otherwise it wraps from 6 to 1. In the Enter case the
// bar goes from entry 0 to 9, 8, 9, 0 and 1, so Name and Company go off and Notes comes on. F8
// sets width code 0, not the code 1 the program starts with.
INSTANTIATE_TEST_SUITE_P(
    Keys, DesignKeys,
    ::testing::Values(
        KeyCase{"SevenRefusedWhileCityStateIsSelected", {1, 1, 5}, {'7'}, {1, 1, 5}, kBuiltIn, 1},
        KeyCase{"SevenAllowedOnceCityStateAndZipAreOff",
                {1, 1, 5},
                {'8', '9', '7'},
                {1, 1, 5},
                {1, 1, 1, 0, 0, 0, 1, 0, 0, 0},
                0},
        KeyCase{"ZipRefusedWhileCityStZipIsSelected",
                {1, 1, 5},
                {'8', '9', '7', '9'},
                {1, 1, 5},
                {1, 1, 1, 0, 0, 0, 1, 0, 0, 0},
                1},
        KeyCase{"EnterTogglesTheBarAndUpWrapsToNotes",
                {1, 1, 5},
                {key::kEnter, -key::kScanUp, key::kEnter, -key::kScanLeft, -key::kScanDown,
                 -key::kScanRight, -key::kScanRight, key::kEnter},
                {1, 1, 5},
                {0, 0, 1, 0, 0, 0, 0, 1, 1, 1},
                0},
        KeyCase{"F5RefusedAtFourInches", {2, 3, 5}, {-key::kScanF5}, {2, 3, 5}, kBuiltIn, 0},
        KeyCase{"F5CyclesOneToFive",
                {4, 0, 5},
                {-key::kScanF5, -key::kScanF5, -key::kScanF5},
                {2, 0, 5},
                kBuiltIn,
                0},
        KeyCase{"F7WithoutACardAtTwoAcross", {2, 3, 6}, {-key::kScanF7}, {2, 3, 1}, kBuiltIn, 0},
        KeyCase{"F7NarrowCyclesOneToSix", {1, 2, 6}, {-key::kScanF7}, {1, 2, 1}, kBuiltIn, 0},
        KeyCase{"F7FromACard", {1, 3, 7}, {-key::kScanF7}, {1, 3, 1}, kBuiltIn, 0},
        KeyCase{"F6AtThreeAcrossStopsAtThreeAndAHalf",
                {3, 2, 5},
                {-key::kScanF6},
                {3, 0, 5},
                kBuiltIn,
                0},
        KeyCase{"F6AtTwoAcrossStopsAtFour", {2, 3, 5}, {-key::kScanF6}, {2, 0, 5}, kBuiltIn, 0},
        KeyCase{"F6AtOneAcrossReachesFive", {1, 3, 5}, {-key::kScanF6}, {1, 4, 5}, kBuiltIn, 0},
        KeyCase{"F8AfterACard", {1, 4, 7}, {'4', '5', -key::kScanF8}, {1, 0, 5}, kBuiltIn, 0},
        KeyCase{"LettersChangeNothing", {1, 1, 5}, {'a', 'Z', ' '}, {1, 1, 5}, kBuiltIn, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(DesignScreen, AdLineIsEditedShownAndClearedWithCtrlEnd) {
    host.extended(key::kScanF9).type("Spring sale").enter();
    design(false);
    EXPECT_STREQ(label_format().ad_line, "Spring sale");
    // The field is 38 cells, columns 22 to 59, and the bar covers it to the end, not just the 11
    // letters typed.
    EXPECT_EQ(cells(22, 22, 38), "Spring sale" + std::string(27, ' '));
    EXPECT_EQ(cell_attr(22, 22), attr(kBlack, kGrey));
    EXPECT_EQ(cell_attr(22, 59), attr(kBlack, kGrey));
    EXPECT_EQ(cells(2, 29, 30), "║ Spring sale                ║");  // first on the label
    EXPECT_EQ(cells(6, 29, 30), "║ Olathe, KS.                ║");  // Zip left off

    // Ctrl+End clears the field; the bar goes, leaving light cyan blanks.
    host.extended(key::kScanF9).extended(key::kScanCtrlEnd).enter();
    design(false);
    EXPECT_STREQ(label_format().ad_line, "");
    EXPECT_EQ(cells(22, 22, 38), std::string(38, ' '));
    EXPECT_EQ(cell_attr(22, 22), attr(kLightCyan, kBlack));
    // Without the ad line every field moves up one line, so City,State is back on row 5.
    EXPECT_EQ(cells(5, 29, 30), "║ Olathe, KS.                ║");
}

TEST_F(DesignScreen, PgDnSavesAndPgUpRestoresTheFormat) {
    // Two across and Phone #1 on are what gets saved.
    host.extended(key::kScanF5).type("5").extended(key::kScanPgDn);
    // F5 and 5 then change both again, to three across and Phone #1 off, so PgUp has something to
    // undo; without these keys a PgUp that did nothing would pass too.
    host.extended(key::kScanF5).type("5").extended(key::kScanPgUp);
    design(false);
    EXPECT_EQ(numbers(), (std::vector<int>{2, 1, 5}));
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1, 0, 1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(cells(20, 14, 1), "2");
    EXPECT_EQ(cells(5, 12, 16), "5  Phone #1    √");
    const std::string cfg = read_file("PRX.CFG");
    // The file has the ten flags first, then across, lines and width code: "2 5 1", where
    // numbers() gives 2, 1, 5.
    EXPECT_NE(cfg.find("1 1 1 0 1 0 0 1 1 0 \r\n2 5 1\r\n"), std::string::npos) << cfg;
}

TEST_F(DesignScreen, EscapeRefreshesTheStatusPanel) {
    // One step each from 1, 1, 5: two across, width code 2, which is 3.5 inches, and 6 lines.
    host.extended(key::kScanF5).extended(key::kScanF6).extended(key::kScanF7);
    design();
    EXPECT_EQ(cells(1, 36, 1), "2");
    EXPECT_EQ(cells(1, 49, 5), " 3.5\"");
    EXPECT_EQ(cells(2, 36, 2), "6 ");
    EXPECT_EQ(cell_attr(1, 36), attr(2, 0));  // Settings on Screen Background
    // The main screen is back under the Design window.
    EXPECT_EQ(cells(0, 9, 1), "─");
}

TEST_F(DesignScreen, F2ShowsTheTestLabelInTheMainMenuAndInASubMenu) {
    // F2 shows the label only after this call, so it is made again below once the program has been
    // restarted.
    test_label_install();
    // Main menu, raw mode: F2 shows the label until a key; dry at the menu again.
    host.extended(key::kScanF2);
    EXPECT_FALSE(run([] { main_menu_loop(); }));
    // The dry wait is the label's own.
    EXPECT_EQ(cells(1, 29, 30), "╔════════ TEST LABEL ════════╗");
    EXPECT_EQ(cells(2, 29, 30), "║ Ann Adams                  ║");

    // A sub-menu of a loaded list: the label of the current record over the UTILITIES menu.
    host = ScriptedHost{};
    machine::machine_reset(adapter_, &host);
    reset_program_state();
    start_program();
    make_list("CLIENTS", "", {{"Baker", "Bo", "Bolt Co"}});
    load_list("CLIENTS", 1);
    test_label_install();
    host.type("u").extended(key::kScanF2);
    EXPECT_FALSE(run([] { main_menu_loop(); }));
    // The label now shows the contact of the loaded list, not the Ann Adams that SetUp put in the
    // working record.
    EXPECT_EQ(cells(2, 29, 30), "║ Bo Baker                   ║");
    EXPECT_EQ(cells(3, 29, 30), "║ Bolt Co                    ║");
    // The label ends at row 7, so the sub-menu on row 21 must still be visible beneath it.
    const std::string menu_row = host.screen_text(21);
    EXPECT_NE(menu_row.find("UTILITIES"), std::string::npos) << menu_row;
}

}  // namespace
