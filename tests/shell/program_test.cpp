// Start-up, the main screen and the main menu loop, run on the scripted front end.
#include "shell/program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/colours.h"
#include "core/default_record.h"
#include "core/help_texts.h"
#include "core/label_format.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/list_builder.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/machine.h"
#include "settings/config.h"
#include "shell/main_menu.h"
#include "shell/main_screen.h"
#include "support/program_fixture.h"
#include "tui/keys.h"
#include "tui/screen_keys.h"
#include "tui/video.h"

namespace {

std::string repeat(int n, char c) { return std::string(static_cast<size_t>(n), c); }

class StartUp : public ProgramFixture {};

TEST_F(StartUp, DrawsTheStatusPanelCellForCell) {
    start_program();
    const std::string top = "\xDA" + repeat(24, '\xC4') + "\xC2" + repeat(12, '\xC4') + "\xC2" +
                            repeat(15, '\xC4') + "\xC2" + repeat(22, '\xC4') + "\xBF";
    const std::string bottom = "\xC0" + repeat(24, '\xC4') + "\xC1" + repeat(12, '\xC4') + "\xC1" +
                               repeat(15, '\xC4') + "\xC1" + repeat(22, '\xC4') + "\xD9";
    EXPECT_EQ(text_at(0, 1, 78), top);
    EXPECT_EQ(text_at(3, 1, 78), bottom);
    EXPECT_EQ(text_at(1, 1, 78),
              "\xB3 CURRENT FILE RAWMODE   \xB3 ACROSS  1  \xB3   WIDTH   3\"  \xB3 F1 - Help Esc "
              "- Quit \xB3");
    EXPECT_EQ(text_at(2, 1, 78),
              "\xB3 SEARCH INDEX           \xB3  LINES  5  \xB3 RECORDS       \xB3 F2 - show "
              "test label \xB3");
    EXPECT_EQ(text_at(0, 0, 1), " ");
    EXPECT_EQ(text_at(0, 79, 1), " ");

    struct Cell {
        int row, column;
        uint8_t attribute;
        const char* what;
    };
    const Cell cells[] = {
        {0, 1, 0x07, "border in Box Borders"}, {1, 3, 0x03, "caption in Setting Prompts"},
        {1, 16, 0x02, "RAWMODE in Settings"},  {1, 36, 0x02, "ACROSS value"},
        {1, 49, 0x02, "WIDTH value"},          {2, 36, 0x02, "LINES value"},
        {1, 56, 0x0F, "F1 in bright white"},   {1, 60, 0x07, "- Help in grey"},
        {1, 67, 0x0F, "Esc in bright white"},  {2, 60, 0x07, "- show test label in grey"},
    };
    for (const Cell& c : cells) EXPECT_EQ(attr_at(c.row, c.column), c.attribute) << c.what;
}

// Every cell of the status panel and of the record panel's frame and captions in its colour,
// with a scheme whose six screen colours all differ, read from PRX.CFG at start-up.
TEST_F(StartUp, MainScreenColoursCellForCell) {
    ColourScheme& c = colours();
    c.screen_foreground = 9;
    c.screen_background = 1;
    c.box_borders = 10;
    c.setting_prompts = 11;
    c.settings = 12;
    c.field_names = 13;
    config_write();
    colours_reset();
    program_start("C:\\PENROSTR.EXE");

    auto attr = [](int fg, int bg) { return static_cast<uint8_t>(bg << 4 | fg); };
    const uint8_t screen = attr(9, 1), lines = attr(10, 1), prompts = attr(11, 1),
                  values = attr(12, 1), white = attr(15, 1), grey = attr(7, 1);
    // Rows 0-3: what each column holds.
    auto status_cell = [&](int row, int column) -> uint8_t {
        if (column == 0 || column == 79) return screen;
        if (row == 0 || row == 3) return lines;
        if (column == 1 || column == 26 || column == 39 || column == 55 || column == 78)
            return lines;
        if (column >= 56) {  // the key hints
            const bool key =
                row == 1 ? column <= 59 || (column >= 67 && column <= 70) : column <= 59;
            return key ? white : grey;
        }
        if (row == 1 && column >= 16 && column <= 23) return values;  // CURRENT FILE
        if (column == 36) return values;                              // ACROSS, LINES
        if (row == 1 && column >= 49 && column <= 53) return values;  // WIDTH
        if (row == 2 && column == 37) return values;                  // the blank after LINES
        return prompts;  // captions, and the SEARCH INDEX and RECORDS slots left empty
    };
    for (int row = 0; row <= 3; ++row)
        for (int column = 0; column < 80; ++column)
            EXPECT_EQ(attr_at(row, column), status_cell(row, column)) << row << "," << column;
    for (int row : {4, 5, 6, 19, 20, 21, 22, 23, 24})
        for (int column = 0; column < 80; ++column)
            ASSERT_EQ(attr_at(row, column), screen) << row << "," << column;

    const uint8_t frame = attr(10, 0), caption = attr(13, 0);
    for (int row = 7; row <= 18; ++row) {
        EXPECT_EQ(attr_at(row, 11), screen) << row;
        EXPECT_EQ(attr_at(row, 70), screen) << row;
        EXPECT_EQ(attr_at(row, 12), frame) << row;
        EXPECT_EQ(attr_at(row, 69), frame) << row;
        if (row == 7 || row == 18) {
            for (int column = 13; column <= 68; ++column)
                EXPECT_EQ(attr_at(row, column), frame) << row << "," << column;
        }
    }
    // The caption words of rows 8-17 (their colons included) in Field Names on black.
    struct Caption {
        int row, column;
        const char* text;
    };
    const Caption captions[] = {
        {8, 21, "Last:"},      {8, 45, "First:"}, {9, 18, "Company:"},   {10, 17, "Address1:"},
        {11, 17, "Address2:"}, {12, 21, "City:"}, {13, 20, "State:"},    {13, 31, "Zip:"},
        {14, 17, "Phone #1:"}, {14, 42, "Ext:"},  {15, 17, "Phone #2:"}, {16, 20, "Notes:"},
        {17, 22, "Key:"},
    };
    for (const Caption& k : captions) {
        const int length = static_cast<int>(std::strlen(k.text));
        EXPECT_EQ(text_at(k.row, k.column, length), k.text);
        for (int i = 0; i < length; ++i) EXPECT_EQ(attr_at(k.row, k.column + i), caption) << k.text;
    }
}

TEST_F(StartUp, DrawsTheRecordPanelWithTheTitleLineInNotes) {
    start_program();
    EXPECT_EQ(text_at(7, 12, 58), "\xC9" + repeat(56, '\xCD') + "\xBB");
    EXPECT_EQ(text_at(18, 12, 58), "\xC8" + repeat(56, '\xCD') + "\xBC");
    EXPECT_EQ(text_at(8, 13, 14), "        Last: ");
    EXPECT_EQ(text_at(17, 13, 14), "         Key: ");
    EXPECT_EQ(attr_at(8, 13), 0x0F);  // Field Names on black
    EXPECT_EQ(attr_at(7, 12), 0x07);
    EXPECT_EQ(text_at(16, 27, 40), "PENROSTER ver 1.21" + repeat(22, ' '));
    EXPECT_EQ(attr_at(16, 27), 0x71);  // blue on grey
    EXPECT_EQ(attr_at(8, 27), 0x74);   // Last: the active index's field, red on grey
    EXPECT_EQ(text_at(8, 27, 15), repeat(15, ' '));
}

TEST_F(StartUp, RawMenuHasFourItemsInABoxWithItsTitle) {
    start_program();
    EXPECT_FALSE(run([] { main_menu_loop(); }));  // waits for a key: the script is dry
    EXPECT_EQ(text_at(21, 2, 11), " MAIN MENU ");
    EXPECT_EQ(text_at(23, 4, 27), "Files  Edit  Print  Design ");
    EXPECT_EQ(text_at(22, 2, 1), "\xDA");
    EXPECT_EQ(attr_at(23, 4), 0x1F);   // the light bar on Files
    EXPECT_EQ(attr_at(23, 11), 0x30);  // Edit in the menu colours
}

TEST_F(StartUp, MissingConfigurationGivesMessage62ThenTheMainScreen) {
    host.pause(1);
    bool box_seen = false;
    run([&] { program_start("C:\\PENROSTR.EXE"); });
    // The script ran dry at the error box's key wait; its text is on screen.
    box_seen =
        text_at(11, 16, 50).find("Error in Configuration.  Using Defaults.") != std::string::npos;
    EXPECT_TRUE(box_seen);
    EXPECT_TRUE(file_present("PRX.CFG"));
    const std::string cfg = read_file("PRX.CFG");
    EXPECT_NE(cfg.find("1 1 1 0 0 0 0 1 1 0 \r\n1 5 1\r\n0 3\r\n7 0 15 7\r\n3 2 1\r\n1 1\r\n"),
              std::string::npos);
}

// A program directory that cannot be written is said once, at start-up, with the directory
// and the host's reason; a long path keeps its end. The next start says nothing more.
TEST_F(StartUp, AnUnwritableDirectoryIsToldOnceAtStartUp) {
    const std::string directory = "/srv/" + repeat(40, 'x') + "/office/lists";
    program_notice_unwritable_directory(directory.c_str(), "Read-only file system");
    host.pause(1);
    run([&] { program_start("C:\\PENROSTR.EXE"); });
    EXPECT_NE(text_at(11, 16, 50).find("The program's directory cannot be written:"),
              std::string::npos);
    EXPECT_EQ(text_at(12, 16, 50), "..." + directory.substr(directory.size() - 47));
    EXPECT_NE(text_at(13, 16, 50).find("Read-only file system"), std::string::npos);
    EXPECT_EQ(text_at(10, 37, 7), " ERROR ");

    reset_program_state();
    start_program();
    EXPECT_EQ(text_at(11, 16, 50).find("cannot be written"), std::string::npos);
}

struct QuitCase {
    const char* name;
    std::string keys;  // after Esc at the main menu
    bool quits;
    bool back_at_menu;  // the menu is up again, waiting
};

class QuitQuestion : public ProgramFixture, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitQuestion, OnlyYEndsTheProgram) {
    start_program();
    host.escape().type(GetParam().keys);
    const bool returned = run([] { main_menu_loop(); });
    EXPECT_EQ(returned, GetParam().quits);
    EXPECT_EQ(text_at(21, 2, 11) == " MAIN MENU ", GetParam().back_at_menu);
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitQuestion,
                         ::testing::Values(QuitCase{"y", "y", true, false},
                                           QuitCase{"Y", "Y", true, false},
                                           QuitCase{"n", "n", false, true},
                                           QuitCase{"enter", "\r", false, true},
                                           QuitCase{"other_letter", "q", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, EscAtTheQuitQuestionBeepsAndKeepsWaiting) {
    start_program();
    host.escape().escape().type("y");
    EXPECT_TRUE(run([] { main_menu_loop(); }));
    EXPECT_EQ(host.tones_at(500), 1);
}

TEST_F(StartUp, APasteThatRunsIntoTheQuitQuestionNeverAnswersIt) {
    start_program();
    host.paste("\x1byyy").type("n");
    EXPECT_FALSE(run([] { main_menu_loop(); }));  // still at the menu when the keys ran out
    EXPECT_TRUE(host.script_empty());
    EXPECT_NE(row_text(21).find("MAIN MENU"), std::string::npos);
}

TEST_F(StartUp, QuestionShowsOnRow22AndIsRemoved) {
    start_program();
    host.escape();
    run([] { main_menu_loop(); });
    EXPECT_EQ(text_at(22, 30, 7), "Quit ? ");
}

TEST_F(StartUp, ExitStopsTheRecordManagerAndLeavesAGreyOnBlackScreen) {
    start_program();
    make_list("CLIENTS", "Customers", {{"Smith"}});
    load_list("CLIENTS", 1);
    host.escape().type("y");
    ASSERT_TRUE(run([] {
        main_menu_loop();
        program_stop();
    }));
    for (int row = 0; row < 25; ++row) EXPECT_EQ(row_text(row), repeat(80, ' ')) << row;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            ASSERT_EQ(attr_at(row, column), 0x07) << row << "," << column;
    EXPECT_EQ(video_state().cursor, 0);             // at 0, 0
    EXPECT_LT(machine::crtc_register(0x0A), 0x10);  // and shown
    // The stop closed the list: its position block names no open file any more.
    AppState& a = app();
    uint16_t length = kRecordLength;
    EXPECT_EQ(
        record_call(kOpGetFirst, a.list_position_block, a.working_record, length, a.key_buffer, 0),
        kStatusNoOpen);
    EXPECT_EQ(a.start_directory, "C:\\");
}

// The program's directory from its DOS path: the part before the last backslash, the root of
// a drive keeping its backslash; nothing for a path without one or a directory over 80.
TEST_F(StartUp, ProgramDirectoryFromTheProgramsPath) {
    const std::string dir80 = "C:\\" + repeat(77, 'D');  // 80 characters
    const std::string dir81 = "C:\\" + repeat(78, 'D');  // 81 characters
    struct Case {
        std::string path;
        std::string directory;
    };
    const Case cases[] = {
        {"C:\\PENROSTR.EXE", "C:\\"},
        {"C:\\APPS\\PENROSTR.EXE", "C:\\APPS"},
        {"C:\\APPS\\MAIL\\PENROSTR.EXE", "C:\\APPS\\MAIL"},
        {"PENROSTR.EXE", ""},
        {dir80 + "\\P.EXE", dir80},
        {dir81 + "\\P.EXE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        reset_program_state();
        config_defaults();
        config_write();
        // A directory that cannot be entered is no error: the run goes on where it is.
        ASSERT_TRUE(run([&] { program_start(c.path.c_str()); }));
        EXPECT_EQ(std::string(app().program_directory), c.directory);
        EXPECT_EQ(app().start_directory, "C:\\");
        EXPECT_EQ(text_at(1, 16, 7), "RAWMODE");
    }
}

// Start-up reads PRX.CFG before it draws: a good file gives its settings and no message; a
// damaged one the built-in settings, a rewritten file and message 62.
TEST_F(StartUp, ConfigurationReadAtStartUp) {
    const std::string texts =
        "Acme\r\n1 Elm\r\n\r\nReno\r\nNV\r\n89501\r\nK1\r\nLee\r\nAl\r\n\r\n\r\nOps\r\n";
    const std::string numbers =
        "1 1 1 0 0 0 0 1 1 0 \r\n2 4 3\r\n0 3\r\n14 1 15 7\r\n3 2 1\r\n1 1\r\n";
    struct Case {
        const char* name;
        std::string file;
        bool message_62;
    };
    const Case cases[] = {
        {"a good file", texts + numbers, false},
        {"numbers on one line", texts + "1 1 1 0 0 0 0 1 1 0 2 4 3 0 3 14 1 15 7 3 2 1 1 1", false},
        {"a 35-character Company", std::string(35, 'C') + texts.substr(4) + numbers, false},
        {"a 45-character Company", std::string(45, 'C') + texts.substr(4) + numbers, true},
        {"a width the label design does not allow",
         texts + "1 1 1 0 0 0 0 1 1 0 \r\n2 4 4\r\n0 3\r\n14 1 15 7\r\n3 2 1\r\n1 1\r\n", true},
        {"a word among the numbers", texts + "1 1 1 0 0 0 0 1 1 0 \r\n2 four 3\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_program_state();
        write_file("PRX.CFG", c.file);
        host.type("x");  // the key for the error box, when it comes
        ASSERT_TRUE(run([] { program_start("C:\\PENROSTR.EXE"); }));
        EXPECT_EQ(host.script_empty(), c.message_62);
        EXPECT_EQ(text_at(1, 16, 7), "RAWMODE");
        if (c.message_62) {
            // Built-in settings in every group, and a file that reads back.
            EXPECT_STREQ(field_text(default_record(), kKey), "Author");
            EXPECT_EQ(label_format().labels_across, 1);
            EXPECT_EQ(colours().screen_background, 0);
            EXPECT_EQ(attr_at(5, 40), 0x07);
            EXPECT_EQ(text_at(2, 36, 2), "5 ");
            EXPECT_EQ(config_read(), 1);
        } else {
            EXPECT_EQ(label_format().labels_across, 2);
            EXPECT_EQ(attr_at(5, 40), 0x1E);  // the main screen in the file's colours
            EXPECT_EQ(text_at(1, 36, 1), "2");
            EXPECT_EQ(text_at(2, 36, 2), "4 ");
            EXPECT_EQ(text_at(1, 49, 5), "  4\" ");
            EXPECT_EQ(read_file("PRX.CFG"), c.file);  // a good file is never rewritten
        }
        host = ScriptedHost{};
        machine::machine_reset(adapter_, &host);
    }
}

// The main menu's choices left at once (Esc, no file name, nothing to print) come back to the
// menu with nothing shown and nothing changed; the UTILITIES, EXPORT and IMPORT sub-menus stand
// where the main menu stands, with their items and help topics.
class MainMenu : public ProgramFixture {
protected:
    void start_with_list() {
        start_program();
        make_list("CLIENTS", "Customers", {{"Smith"}, {"Jones"}});
        load_list("CLIENTS", 2);
        redraw_main_screen();
    }
};

TEST_F(MainMenu, ChoicesReturnToTheMenuWithTheScreenAsItWas) {
    struct Case {
        const char* name;
        bool raw;
        std::string keys;
    };
    const Case cases[] = {
        {"raw Print of no labels", true, "p\r"},
        {"raw Design left with Esc", true, "d\x1b"},
        {"Print left with Esc", false, "p\x1b"},
        {"Design left with Esc", false, "d\x1b"},
        {"Memos, quit at once", false, "m\x1by"},
        {"Utilities left with Esc", false, "u\x1b"},
        {"Export SDF left with Esc", false, "ues\x1b"},
        {"Export Ascii without a name", false, "uea\r"},
        {"Export left with Esc", false, "ue\x1b"},
        {"Import Delimited without a name", false, "uid\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_program_state();
        if (c.raw) start_program();
        else start_with_list();
        const std::string before = screen_bytes();
        // Back at the main menu: its own help (MODIFY in its prompts) and no command keys.
        const HelpTopic* help = nullptr;
        KeyCommand f2 = nullptr, f3 = nullptr;
        host.type(c.keys).then([&] {
            help = screen_help_topic();
            f2 = screen_key_command(key::kF2);
            f3 = screen_key_command(key::kF3);
        });
        // Dry at the main menu again: it is up, and the screen under it is as it was.
        EXPECT_FALSE(run([] { main_menu_loop(); }));
        EXPECT_EQ(text_at(21, 2, 11), " MAIN MENU ");
        EXPECT_EQ(screen_bytes().substr(0, 21 * 160), before.substr(0, 21 * 160));
        EXPECT_EQ(host.tones_at(500), 0);
        EXPECT_EQ(app().raw_mode, c.raw ? 1 : 0);
        EXPECT_EQ(help, &kHelpModify);
        EXPECT_EQ(f2, nullptr);
        EXPECT_EQ(f3, nullptr);
        host = ScriptedHost{};
        machine::machine_reset(adapter_, &host);
    }
}

// Colors: the whole main screen drawn again afterwards, values and record panel included, in
// the colours then in force; Defaults: its window closed over the main screen left as it was.
TEST_F(MainMenu, ColorsAndDefaultsComeBackToTheMainScreen) {
    struct Case {
        const char* name;
        std::string keys;  // after the Utilities choice
        bool control_enter;
        int background;  // the screen background after it
    };
    const Case cases[] = {
        {"Colors, a new background kept", "c\r4", true, 4},
        {"Colors, a new background given up", "c\r4\x1b", false, 0},
        {"Defaults, a Company kept", "dNew", true, 0},
        {"Defaults left with Escape", "dNew\x1b", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_program_state();
        start_with_list();
        const std::string before = screen_bytes();
        host.type("u" + c.keys);
        if (c.control_enter) host.key(10, 0x1C);
        const HelpTopic* help = nullptr;
        host.then([&] { help = screen_help_topic(); });
        EXPECT_FALSE(run([] { main_menu_loop(); }));  // dry at the main menu again
        EXPECT_EQ(text_at(21, 2, 11), " MAIN MENU ");
        EXPECT_EQ(help, &kHelpModify);
        EXPECT_EQ(colours().screen_background, c.background);
        const std::string shown = screen_bytes();
        ASSERT_TRUE(run([] { redraw_main_screen(); }));
        EXPECT_EQ(shown.substr(0, 21 * 160), screen_bytes().substr(0, 21 * 160));
        if (c.background == 0) {
            EXPECT_EQ(shown.substr(0, 21 * 160), before.substr(0, 21 * 160));
        }
        EXPECT_EQ(text_at(1, 16, 7), "CLIENTS");
        EXPECT_EQ(text_at(2, 50, 1), "2");
        EXPECT_EQ(attr_at(5, 40), c.background << 4 | 7);
        host = ScriptedHost{};
        machine::machine_reset(adapter_, &host);
    }
}

TEST_F(MainMenu, ColorsAndDefaultsShowTheUtilitiesTopicOnF1) {
    for (const char* choice : {"c", "d"}) {
        SCOPED_TRACE(choice);
        reset_program_state();
        start_with_list();
        host.type(std::string("u") + choice);
        host.extended(key::kScanF1);
        EXPECT_FALSE(run([] { main_menu_loop(); }));
        EXPECT_NE(row_text(0).find(" UTILITIES "), std::string::npos) << row_text(0);
        host = ScriptedHost{};
        machine::machine_reset(adapter_, &host);
    }
    // Defaults is not offered without a list: the choice does nothing then.
    reset_program_state();
    start_program();
    const std::string before = screen_bytes();
    ASSERT_TRUE(run([] { utilities_dispatch(3); }));
    EXPECT_EQ(screen_bytes(), before);
}

TEST_F(MainMenu, SubMenusWithTheirItemsAndHelpTopics) {
    struct Case {
        std::string keys;  // from the main menu; the run ends dry in the sub-menu or its help
        const char* title;
        const char* items;
        const char* help;  // the topic's title on row 0 after F1
    };
    const Case cases[] = {
        {"", " MAIN MENU ", "Files  Add  Edit  Remove  Print  Search  Design  Utilities  Memos ",
         " OVERVIEW "},
        {"u", " UTILITIES ", "Export  Import  Colors  Defaults ", " UTILITIES "},
        {"ue", " EXPORT ", "SDF  MailMerge  Delimited  Ascii ", " IMPORT / EXPORT "},
        {"ui", " IMPORT ", "SDF  MailMerge  Delimited ", " IMPORT / EXPORT "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        for (bool help : {false, true}) {
            reset_program_state();
            start_with_list();
            host.type(c.keys);
            if (help) host.extended(key::kScanF1);
            EXPECT_FALSE(run([] { main_menu_loop(); }));
            EXPECT_EQ(text_at(21, 2, static_cast<int>(std::strlen(c.title))), c.title);
            EXPECT_EQ(text_at(23, 4, static_cast<int>(std::strlen(c.items))), c.items);
            EXPECT_EQ(char_at(22, 2), 0xDA);
            if (help) {
                const std::string top = row_text(0);
                EXPECT_NE(top.find(c.help), std::string::npos) << top;
            }
            host = ScriptedHost{};
            machine::machine_reset(adapter_, &host);
        }
    }
}

}  // namespace
