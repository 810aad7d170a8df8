// The Colours screen on the scripted front end: the chart, the numbers and the model cell for
// cell, the keys of the screen, the numbers brought into range, and what Escape, PgUp and PgDn
// do with PRX.CFG.
#include "settings/colour_screen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/default_record.h"
#include "core/label_format.h"
#include "core/mailing_list.h"
#include "settings/config.h"
#include "settings/settings_screen_fixture.h"

namespace {

// Runs the Colours screen on keys queued beforehand, then checks the cells on show, the colours in
// memory and the content of PRX.CFG. run_screen() returns true when the screen was left and false
// when the keys ran out while it was still open, which lets a test look at it in the middle of an
// edit. The colours, label format and default record are shared by the whole program, so loops
// over several cases call restart() before each one. Keys must be queued before the run, because
// nothing can be typed during it.
uint8_t attr(int foreground, int background) {
    return static_cast<uint8_t>(background << 4 | foreground);
}
std::string repeat(int n, const char* s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A run of cells: the text that starts at a column and the attribute all of it has.
struct Segment {
    int column;
    std::string text;
    uint8_t attribute;
};

// A scheme whose nine colours all differ, so a colour used in the wrong place shows.
ColourScheme distinct_scheme() {
    ColourScheme s;
    s.screen_foreground = 9;
    // The three backgrounds (1, 2 and 5) stay below 8, the range into which the screen brings a
    // background number.
    s.screen_background = 1;
    s.menu_foreground = 14;
    s.menu_background = 2;
    s.setting_prompts = 11;
    s.settings = 12;
    s.field_names = 13;
    s.box_borders = 10;
    s.memo_background = 5;
    return s;
}

// The scheme is taken by value, so the caller's copy stays as it was. Comparing a whole scheme
// with the result shows that the one colour changed and that no other did.
ColourScheme with(ColourScheme s, int ColourScheme::*colour, int value) {
    s.*colour = value;
    return s;
}

class ColourScreen : public SettingsScreenFixture {
protected:
    ColourScreen() : SettingsScreenFixture(colour_screen) {}

    // Every cell of the row: the segments in order, each cell between or after them a blank
    // in `fill`.
    void expect_row(int row, const std::vector<Segment>& segments, uint8_t fill) {
        // Starting from a full blank row makes a stray character or attribute fail even where no
        // segment lies. Segments must end by column 79, and a later one overwrites an earlier one
        // where they overlap.
        std::string text(80, ' ');
        std::vector<uint8_t> attributes(80, fill);
        for (const Segment& s : segments)
            for (size_t i = 0; i < s.text.size(); ++i) {
                text[static_cast<size_t>(s.column) + i] = s.text[i];
                attributes[static_cast<size_t>(s.column) + i] = s.attribute;
            }
        EXPECT_EQ(row_text(row), text) << "row " << row;
        // Compared one by one, so that a failure names the column.
        for (int column = 0; column < 80; ++column)
            EXPECT_EQ(attr_at(row, column), attributes[static_cast<size_t>(column)])
                << "row " << row << ", column " << column;
    }
};

TEST_F(ColourScreen, ChartNumbersAndModelCellForCell) {
    colours() = distinct_scheme();
    EXPECT_FALSE(run_screen());  // dry in the first number

    // The chart and the prompts use these fixed attributes, not the scheme: with nine distinct
    // colours set, the upper half of the screen must still look like this.
    const uint8_t heading = attr(11, 0), grey = attr(7, 0), value = attr(1, 7);
    expect_row(0, {{20, "|<------------  Foreground Colors ------------>|", heading}}, grey);
    expect_row(1, {{20, "|<--Background Colors-->|", heading}}, grey);
    expect_row(2, {{20, "  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15", grey}}, grey);
    std::vector<Segment> samples;
    // Colours 0 to 7 are shown as a background behind a black X, 8 to 15 as the foreground of an X
    // on black. The columns run from 22 to 67 in steps of 3, each under the last digit of its
    // number in the row above.
    for (int k = 0; k < 16; ++k)
        samples.push_back({22 + 3 * k, "X", k < 8 ? attr(0, k) : attr(k, 0)});
    expect_row(3, samples, grey);
    // With no segments, the whole row must be blank in the fill attribute.
    expect_row(4, {}, grey);
    expect_row(5,
               {{15, "Screen Foreground : ", heading},
                {35, "9 ", value},  // being edited: the field input shows it left-aligned
                {37, "      Screen Background : ", heading},
                {63, "1", value}},
               grey);
    expect_row(6,
               {{15, "  Menu Foreground : ", heading},
                {35, "14", value},
                {37, "        Menu Background : ", heading},
                {63, "2", value}},
               grey);
    expect_row(7,
               {{15, "  Setting Prompts : ", heading},
                {35, "11", value},
                {37, "        Memo Background : ", heading},
                {63, "5", value}},
               grey);
    expect_row(8, {{14, "          Settings : ", heading}, {35, "12", value}}, grey);
    expect_row(9, {{21, "Field Names : ", heading}, {35, "13", value}}, grey);
    expect_row(10, {{15, "      Box Borders : ", heading}, {35, "10", value}}, grey);
    expect_row(11, {}, grey);

    // The model, in the scheme: screen 9 on 1, borders 10, prompts 11, settings 12, field
    // names 13, menus 14 on 2.
    const uint8_t screen = attr(9, 1), border = attr(10, 1), prompts = attr(11, 1),
                  settings = attr(12, 1), white = attr(15, 1), hint = attr(7, 1),
                  frame = attr(10, 0), names = attr(13, 0), menu = attr(14, 2);
    // Code page 437 line characters: 0xC4 is the single horizontal line, 0xCD the double one.
    const char* h = "\xC4";
    const char* d = "\xCD";
    expect_row(12, {}, screen);
    expect_row(13,
               {{1,
                 "\xDA" + repeat(24, h) + "\xC2" + repeat(12, h) + "\xC2" + repeat(15, h) + "\xC2" +
                     repeat(22, h) + "\xBF",
                 border}},
               screen);
    // The dividers stand at columns 1, 26, 39, 55 and 78, where the corners and tees of the rows
    // above and below stand: 1 + 24 + 1 = 26, then 26 + 12 + 1 = 39, and so on.
    expect_row(14,
               {{1, "\xB3", border},
                {2, " SETTING PROMPT", prompts},
                {17, " SETTING", settings},
                {25, " \xB3", border},
                {27, " ACROSS     ", prompts},
                {39, "\xB3", border},
                {40, "  WIDTH        ", prompts},
                {55, "\xB3", border},
                {56, " F1 ", white},
                {60, "- Help ", hint},
                {67, "Esc ", white},
                {71, "- Quit ", hint},
                {78, "\xB3", border}},
               screen);
    expect_row(15,
               {{1,
                 "\xC0" + repeat(24, h) + "\xC1" + repeat(12, h) + "\xC1" + repeat(15, h) + "\xC1" +
                     repeat(22, h) + "\xD9",
                 border}},
               screen);
    expect_row(16, {}, screen);
    // The record frame is drawn on black, not on the screen background, while the cells outside it
    // take the screen colours. It is 58 cells wide, columns 12 to 69.
    expect_row(17, {{12, "\xC9" + repeat(56, d) + "\xBB", frame}}, screen);
    // The 15 characters of the label and 41 blanks fill the 56 cells inside the frame, all in the
    // field name colour.
    expect_row(18,
               {{12, "\xBA", frame},
                {13, "   Field Names:" + std::string(41, ' '), names},
                {69, "\xBA", frame}},
               screen);
    expect_row(19, {{12, "\xC8" + repeat(56, d) + "\xBC", frame}}, screen);
    expect_row(20, {}, screen);
    // Only the 18 cells of the box use the menu colours; the key help beside it is in the screen
    // colours.
    expect_row(21,
               {{1, "\xDA" + repeat(16, h) + "\xBF", menu},
                {19, "  Control+Enter - Return to PENROSTER with new colors", screen}},
               screen);
    expect_row(22,
               {{1, "\xB3 MENUS          \xB3", menu},
                {19, "         Escape - Return to PENROSTER with old colors", screen}},
               screen);
    expect_row(23,
               {{1, "\xC0" + repeat(16, h) + "\xD9", menu},
                {19, "           PgDn - Save colors to disk", screen}},
               screen);
    expect_row(24, {{1, "                            PgUp - Get old colors from disk", screen}},
               screen);

    EXPECT_EQ(cursor(), std::make_pair(5, 35));
    // The low byte of the stored cursor position is the column.
    EXPECT_EQ(video_state().cursor & 0xFF, 35);
}

TEST_F(ColourScreen, KeysMoveThroughTheNineNumbersInOrder) {
    // Row and column of each number in editing order: left then right on rows 5 to 7, then the
    // three that stand alone on rows 8 to 10.
    const std::pair<int, int> places[kColourItemCount] = {
        {5, 35}, {5, 63}, {6, 35}, {6, 63}, {7, 35}, {7, 63}, {8, 35}, {9, 35}, {10, 35}};
    for (int item = 0; item < kColourItemCount; ++item) {
        SCOPED_TRACE(item);
        restart();
        // One Enter per step: three of them, for example, lead from Screen Foreground to Menu
        // Background at row 6, column 63.
        enters(item);
        EXPECT_FALSE(run_screen());
        EXPECT_EQ(cursor(), places[item]);
    }
    // Each entry gives a name, the keys to queue and the index in `places` where the cursor must
    // end.
    expect_keys_reach(
        {
            {"Down on Box Borders goes to Screen Foreground",
             [](ScriptedHost& h) {
                 // Eight Downs reach item 8, the last; the ninth has to wrap round to item 0.
                 for (int i = 0; i < 8; ++i) h.extended(key::kScanDown);
                 h.extended(key::kScanDown);
             },
             0},
            {"Up on Screen Foreground goes to Box Borders",
             [](ScriptedHost& h) { h.extended(key::kScanUp); }, 8},
            {"Shift+Tab goes back one",
             [](ScriptedHost& h) { h.enter().enter().extended(key::kScanShiftTab); }, 1},
            {"Home stays in the number (the field input takes it)",
             [](ScriptedHost& h) { h.enter().enter().extended(key::kScanHome); }, 2},
            {"a refused key stays",
             [](ScriptedHost& h) { h.enter().type("x").extended(key::kScanF6); }, 1},
            {"PgDn stays", [](ScriptedHost& h) { h.enter().enter().extended(key::kScanPgDn); }, 2},
            {"PgUp goes to the first",
             [](ScriptedHost& h) { h.enter().enter().extended(key::kScanPgUp); }, 0},
        },
        places);
}

TEST_F(ColourScreen, TypedNumbersAreBroughtIntoRangeAndShownAtOnce) {
    struct Case {
        const char* name;
        int item;  // edited after `item` Enters
        std::string typed;
        int ColourScheme::*colour;
        int expect;
        // Includes the padding: a foreground fills two columns and is right-aligned once it is no
        // longer being edited, while a background has a single column.
        const char* shown;
    };
    // Foregrounds wrap at 16 and backgrounds at 8: 23 - 16 = 7, 99 - 6 * 16 = 3, 9 - 8 = 1, and -1
    // + 16 = 15.
    const Case cases[] = {
        {"16 becomes 0", 0, "16", &ColourScheme::screen_foreground, 0, " 0"},
        {"23 becomes 7", 2, "23", &ColourScheme::menu_foreground, 7, " 7"},
        {"99 becomes 3", 4, "99", &ColourScheme::setting_prompts, 3, " 3"},
        {"a background of 9 becomes 1", 3, "9", &ColourScheme::menu_background, 1, "1"},
        {"a negative number counts back from the top", 6, "-1", &ColourScheme::settings, 15, "15"},
        {"4 as the screen background", 1, "4", &ColourScheme::screen_background, 4, "4"},
        {"5 as the memo background", 5, "5", &ColourScheme::memo_background, 5, "5"},
    };
    // Indexed by item, and also by item + 1 for the cursor check below, so a case may not use the
    // last item, 8.
    const int rows[kColourItemCount] = {5, 5, 6, 6, 7, 7, 8, 9, 10};
    const int columns[kColourItemCount] = {35, 63, 35, 63, 35, 63, 35, 35, 35};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        enters(c.item);
        // A full field ends the input and the same number is edited again; Enter then goes on
        // to the next, leaving the number written as the screen shows it.
        host.type(c.typed).enter();
        EXPECT_FALSE(run_screen());
        EXPECT_EQ(colours().*c.colour, c.expect);
        // restart() has put the default scheme back, so exactly one colour may differ from it.
        EXPECT_TRUE(colours() == with(ColourScheme{}, c.colour, c.expect));
        EXPECT_EQ(
            text_at(rows[c.item], columns[c.item], static_cast<int>(std::string(c.shown).size())),
            c.shown);
        EXPECT_EQ(cursor(), std::make_pair(rows[c.item + 1], columns[c.item + 1]));
    }
    // The model took the red background before the next number was edited.
    EXPECT_EQ(attr_at(12, 0), attr(7, 0));
    restart();
    // The single digit fills the one-column field, so the input ends and the model is redrawn
    // without an Enter.
    host.enter().type("4");
    EXPECT_FALSE(run_screen());
    // Rows 12 to 24 are the whole model; column 0 lies outside its boxes and so shows the plain
    // screen colours.
    for (int row = 12; row <= 24; ++row) EXPECT_EQ(attr_at(row, 0), attr(7, 4)) << row;
    EXPECT_EQ(attr_at(13, 1), attr(7, 4));   // the border on the new background
    EXPECT_EQ(attr_at(17, 12), attr(7, 0));  // the record frame stays on black
    EXPECT_EQ(attr_at(5, 0), attr(7, 0));    // the chart does not change
}

TEST_F(ColourScreen, ControlEnterKeepsTheColoursForTheRunOnly) {
    // Taken before the run, to show afterwards that leaving with Ctrl+Enter wrote nothing.
    const std::string file = read_file("PRX.CFG");
    host.enter().type("4");
    ctrl_enter();
    ASSERT_TRUE(run_screen());
    EXPECT_EQ(colours().screen_background, 4);
    EXPECT_TRUE(cursor_hidden());
    EXPECT_EQ(read_file("PRX.CFG"), file);
}

// Escape goes back to the file: every setting it holds, not the colours alone.
TEST_F(ColourScreen, EscapeRestoresEverySettingOfTheFile) {
    ColourScheme saved = distinct_scheme();
    colours() = saved;
    label_format().labels_across = 2;
    field_set(default_record(), kCompany, "Saved Company");
    config_write();
    // Changed after the write, so memory and file now disagree and the values expected below can
    // only come from the file.
    field_set(default_record(), kCompany, "Changed since");
    label_format().labels_across = 1;

    // The 4 fills its field and is stored, but the 3 fills only half of a two-column field, so
    // Escape also arrives in the middle of an input.
    host.enter().type("4").enter().type("3");
    host.escape();
    ASSERT_TRUE(run_screen());
    EXPECT_TRUE(colours() == saved);
    EXPECT_EQ(label_format().labels_across, 2);
    EXPECT_EQ(field_string(default_record(), kCompany), "Saved Company");
    EXPECT_TRUE(cursor_hidden());
}

// With no readable file, Escape still leaves with the colours the screen was entered with.
TEST_F(ColourScreen, EscapeWithoutAReadableFileKeepsNoChange) {
    for (const char* file : {"", "damaged\r\n"}) {
        SCOPED_TRACE(file);
        restart();
        // A scheme unlike the default, so that falling back to the defaults would not pass for
        // keeping the colours.
        colours() = distinct_scheme();
        field_set(default_record(), kCompany, "In memory");
        replace_config(file);
        host.enter().type("4");
        host.escape();
        ASSERT_TRUE(run_screen());
        EXPECT_TRUE(colours() == distinct_scheme());
        // The failed read must not have touched the other settings in memory either.
        EXPECT_EQ(field_string(default_record(), kCompany), "In memory");
    }
}

TEST_F(ColourScreen, PgDnSavesAndPgUpGetsTheSavedColoursBack) {
    host.enter().type("4");         // screen background 4
    host.extended(key::kScanPgDn);  // saved; still on the screen background
    // PgDn left the cursor on the same number, so this digit replaces the 4 that was just saved.
    host.type("6");                 // screen background 6, not saved
    host.enter().type("5");         // menu foreground 5
    host.extended(key::kScanPgUp);  // back to the file: background 4, menu foreground 0
    EXPECT_FALSE(run_screen());
    EXPECT_EQ(colours().screen_background, 4);
    // The file was saved before the 5 was typed, so it still holds the default menu foreground.
    EXPECT_EQ(colours().menu_foreground, 0);
    EXPECT_EQ(cursor(), std::make_pair(5, 35));
    // Every number on show is the one in force again, and so is the model.
    EXPECT_EQ(text_at(5, 63, 1), "4");
    EXPECT_EQ(text_at(6, 35, 2), " 0");
    EXPECT_EQ(attr_at(12, 0), attr(7, 4));
    // The menu box is back in the default menu colours, 0 on 3.
    EXPECT_EQ(attr_at(21, 1), attr(0, 3));

    // Memory is reset first, so the 4 found after config_read() must have come from the disk. The
    // 6 and the 5, typed after the save, must not be there.
    colours() = ColourScheme{};
    ASSERT_TRUE(run([] { config_read(); }));
    EXPECT_TRUE(colours() == with(ColourScheme{}, &ColourScheme::screen_background, 4));
}

TEST_F(ColourScreen, PgDnThatCannotReplaceTheFileShowsMessage56) {
    const std::string file = read_file("PRX.CFG");
    // The same keys as in the loop below, without PgDn. The screen they leave is what must be back
    // once the message box has closed.
    host.enter().type("4");
    EXPECT_FALSE(run_screen());
    const std::string before = screen_bytes();

    struct Failure {
        const char* name;
        void (*break_host)();
    };
    // Saving can fail at opening, at writing or at the final rename. Each step is made to fail in
    // turn, and each time the old file must stay whole.
    const Failure failures[] = {
        {"a read-only directory",
         [] {
             machine::host_file_calls().open = [](const char*, int, mode_t) {
                 errno = EACCES;
                 return -1;
             };
         }},
        {"a full disk",
         [] {
             machine::host_file_calls().write = [](int, const void*, size_t) -> ssize_t {
                 errno = ENOSPC;
                 return -1;
             };
         }},
        {"the replacement refused",
         [] {
             machine::host_file_calls().rename = [](const char*, const char*) {
                 errno = EACCES;
                 return -1;
             };
         }},
    };
    // Each failure runs twice: once with the keys ending while the box is up, and once with a key
    // that closes it.
    for (const Failure& failure : failures)
        for (bool answered : {false, true}) {
            SCOPED_TRACE(failure.name);
            SCOPED_TRACE(answered ? "after the box's key" : "the box");
            // Comes before the failure is set up, so that the setup itself does not run on the
            // broken file calls.
            restart();
            failure.break_host();
            host.enter().type("4");
            host.extended(key::kScanPgDn);
            if (answered) host.type(" ");
            EXPECT_FALSE(run_screen());
            // The replaced calls are shared state; left in place, they would carry over into the
            // next pass and its restart().
            machine::host_file_calls_reset();
            EXPECT_EQ(read_file("PRX.CFG"), file);
            // A failed save does not undo the edit: the typed colour stays in use.
            EXPECT_EQ(colours().screen_background, 4);
            if (!answered) {
                // Index 9 in the text read from column 16 is column 25. The message is 32
                // characters long, so it stands centred in those 50 cells, with 9 on either side.
                EXPECT_EQ(text_at(11, 16, 50).find("Couldn't open configuation file."), 9u);
            } else {
                // The box is gone, the numbers and the model show the colours in use, and
                // editing goes on at the same number.
                EXPECT_EQ(screen_bytes(), before);
                EXPECT_EQ(cursor(), std::make_pair(5, 63));
            }
        }
}

TEST_F(ColourScreen, F1ShowsUtilitiesAndEditingGoesOn) {
    host.extended(key::kScanF1);
    EXPECT_FALSE(run_screen());
    EXPECT_NE(row_text(0).find(" UTILITIES "), std::string::npos) << row_text(0);

    // Item 0 at row 5, column 35 is the number that was being edited when F1 was pressed.
    expect_help_closes_back_to(0, {5, 35});
}

TEST_F(ColourScreen, NoMemoryToEditANumberLeavesTheScreen) {
    heap_fail_after(1);
    // No key was queued, so true means that the screen left by itself when the allocation failed,
    // instead of waiting for input.
    EXPECT_TRUE(run_screen());
    EXPECT_TRUE(colours() == ColourScheme{});
}

}  // namespace
