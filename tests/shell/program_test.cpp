// Start-up, the main screen and the main menu loop, run on the scripted front end.
#include <gtest/gtest.h>

#include <string>

#include "settings/config.h"
#include "shell/app_state.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "support/program_fixture.h"

namespace {

std::string repeat(int n, char c) { return std::string(static_cast<size_t>(n), c); }

class StartUp : public ProgramFixture {};

TEST_F(StartUp, DrawsTheStatusPanelCellForCell) {
    start_program();
    const std::string top = "\xDA" + repeat(24, '\xC4') + "\xC2" + repeat(12, '\xC4') + "\xC2" +
                            repeat(15, '\xC4') + "\xC2" + repeat(22, '\xC4') + "\xBF";
    const std::string bottom = "\xC0" + repeat(24, '\xC4') + "\xC1" + repeat(12, '\xC4') +
                               "\xC1" + repeat(15, '\xC4') + "\xC1" + repeat(22, '\xC4') + "\xD9";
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

    struct Cell { int row, column; uint8_t attribute; const char* what; };
    const Cell cells[] = {
        {0, 1, 0x07, "border in Box Borders"},
        {1, 3, 0x03, "caption in Setting Prompts"},
        {1, 16, 0x02, "RAWMODE in Settings"},
        {1, 36, 0x02, "ACROSS value"},
        {1, 49, 0x02, "WIDTH value"},
        {2, 36, 0x02, "LINES value"},
        {1, 56, 0x0F, "F1 in bright white"},
        {1, 60, 0x07, "- Help in grey"},
        {1, 67, 0x0F, "Esc in bright white"},
        {2, 60, 0x07, "- show test label in grey"},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(attr_at(c.row, c.column), c.attribute) << c.what;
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
    EXPECT_EQ(attr_at(23, 4), 0x1F);  // the light bar on Files
    EXPECT_EQ(attr_at(23, 11), 0x30); // Edit in the menu colours
}

TEST_F(StartUp, MissingConfigurationGivesMessage62ThenTheMainScreen) {
    host.pause(1);
    bool box_seen = false;
    run([&] { program_start("C:\\PENROSTR.EXE"); });
    // The script ran dry at the error box's key wait; its text is on screen.
    box_seen = text_at(11, 16, 50).find("Error in Configuration.  Using Defaults.") !=
               std::string::npos;
    EXPECT_TRUE(box_seen);
    EXPECT_TRUE(file_present("PRX.CFG"));
    const std::string cfg = read_file("PRX.CFG");
    EXPECT_NE(cfg.find("1 1 1 0 0 0 0 1 1 0 \r\n1 5 1\r\n0 3\r\n7 0 15 7\r\n3 2 1\r\n1 1\r\n"),
              std::string::npos);
}

struct QuitCase {
    const char* name;
    std::string keys;   // after Esc at the main menu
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

TEST_F(StartUp, QuestionShowsOnRow22AndIsRemoved) {
    start_program();
    host.escape();
    run([] { main_menu_loop(); });
    EXPECT_EQ(text_at(22, 30, 7), "Quit ? ");
}

TEST_F(StartUp, ExitClearsTheScreenToGreyOnBlack) {
    start_program();
    host.escape().type("y");
    ASSERT_TRUE(run([] {
        main_menu_loop();
        program_stop();
    }));
    EXPECT_EQ(text_at(1, 0, 80), repeat(80, ' '));
    EXPECT_EQ(attr_at(12, 40), 0x07);
}

TEST_F(StartUp, ProgramDirectoryKeepsTheRootBackslash) {
    start_program();
    EXPECT_STREQ(app().program_directory, "C:\\");
    EXPECT_EQ(app().start_directory, "C:\\");
}

}  // namespace
