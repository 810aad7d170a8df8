// The sheet printer's settings file and templates: what each line gives, the problem a line
// that cannot be read names (with its line number, the other lines still read), a template of
// the user's own, the environment over the file, and the built-in table's sheets all on their
// pages.
#include "platform/machine/sheet_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/machine/sheet_templates.h"
#include "support/machine_fixture.h"

namespace {

using machine::SheetSettings;

struct LineCase {
    const char* text;
    const char* problem;  // "" when it reads
};

constexpr LineCase kLines[] = {
    {"sheet = L7160", ""},
    {"SHEET=l7160   # the A4 box", ""},
    {"offset_x = -1.5", ""},
    {"offset_y = 100", ""},
    {"scale = 99.5", ""},
    {"font = DejaVu Serif 11", ""},
    {"close_up = no", ""},
    {"start = 7", ""},
    {"", ""},
    {"   # only a comment", ""},
    {"offset_x = 100.5", "t line 1: offset_x: -100 to 100 mm"},
    {"offset_y = 1,5", "t line 1: offset_y: -100 to 100 mm"},
    {"scale = 5", "t line 1: scale: 10 to 1000 percent"},
    {"scale = nan", "t line 1: scale: 10 to 1000 percent"},
    {"close_up = maybe", "t line 1: close_up: yes or no"},
    {"start = 0", "t line 1: start: a label number"},
    {"start = 2.5", "t line 1: start: a label number"},
    {"sheet = ../x", "t line 1: sheet: a template's name"},
    {"colour = red", "t line 1: no setting 'colour'"},
    {"just words", "t line 1: not a line name = value"},
    {"template BIG = page 210 x 297, label 300 x 30, 1 x 9, first 0 0",
     "t line 1: the labels run off the page"},
    {"template OWN = page 210 x 297, label 70 x 37, 3 x 8",
     "t line 1: template: page, label, C x R, first"},
    {"template OWN = page 210 x 297, label 70 x 37, 3 x 8, first 0 0, pitch 60 37",
     "t line 1: labels larger than their pitch"},
    {"template ../X = page 210 x 297, label 70 x 37, 3 x 8, first 0 0",
     "t line 1: a template name: 1-20 letters"},
};

TEST(SheetSettings, EachLineReadsOrNamesItsProblem) {
    for (const LineCase& c : kLines) {
        SheetSettings s;
        std::string problem;
        const bool ok = machine::sheet_settings_parse(c.text, "t", s, problem);
        EXPECT_EQ(ok, *c.problem == '\0') << c.text;
        EXPECT_EQ(ok ? "" : problem, c.problem) << c.text;
    }
}

TEST(SheetSettings, AFileGivesItsValuesAndItsFirstProblemWithTheOthersStillRead) {
    SheetSettings s;
    std::string problem;
    EXPECT_FALSE(machine::sheet_settings_parse(
        "sheet = L7163\r\nscale = 2000\noffset_x = 2.5\nclose_up = off\nstart = 99x\n", "SHEET.CFG",
        s, problem));
    EXPECT_EQ(problem, "SHEET.CFG line 2: scale: 10 to 1000 percent");
    EXPECT_EQ(s.sheet, "L7163");
    EXPECT_EQ(s.scale, 100);
    EXPECT_EQ(s.offset_x, 2.5);
    EXPECT_FALSE(s.close_up);
    EXPECT_EQ(s.start, 1);
}

TEST(SheetSettings, AnOwnTemplateIsFoundByItsNameAheadOfTheBuiltInOnes) {
    SheetSettings s;
    std::string problem;
    ASSERT_TRUE(machine::sheet_settings_parse(
        "template shop = page 210 x 297, label 70x37, 3 x 8, first 0 0, pitch 70 37\n"
        "template 5160 = page 215.9 x 279.4, label 100 x 50, 2 x 5, first 5 10\n",
        "t", s, problem))
        << problem;
    const machine::SheetTemplate* shop = machine::sheet_template_find(s, "SHOP");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->columns, 3);
    EXPECT_EQ(shop->rows, 8);
    EXPECT_EQ(shop->label_w, 70);
    EXPECT_EQ(shop->pitch_y, 37);
    const machine::SheetTemplate* own = machine::sheet_template_find(s, "5160");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->labels_per_page(), 10);
    EXPECT_EQ(own->pitch_x, 100);  // no pitch: the label's own size
    EXPECT_EQ(machine::sheet_template_find(s, "NONE"), nullptr);
}

class SheetSettingsFile : public MachineFixture {};

TEST_F(SheetSettingsFile, TheEnvironmentStandsOverTheFile) {
    write_file("SHEET.CFG", "sheet = L7160\nscale = 101\n");
    setenv("PENROSTER_SHEET", "5163", 1);
    setenv("PENROSTER_SHEET_OFFSET_Y", "-0.75", 1);
    SheetSettings s;
    std::string problem;
    EXPECT_TRUE(machine::sheet_settings_load(s, problem)) << problem;
    unsetenv("PENROSTER_SHEET");
    unsetenv("PENROSTER_SHEET_OFFSET_Y");
    EXPECT_EQ(s.sheet, "5163");
    EXPECT_EQ(s.scale, 101);
    EXPECT_EQ(s.offset_y, -0.75);

    setenv("PENROSTER_SHEET_START", "zero", 1);
    EXPECT_FALSE(machine::sheet_settings_load(s, problem));
    unsetenv("PENROSTER_SHEET_START");
    EXPECT_EQ(problem, "PENROSTER_SHEET_START: start: a label number");
}

TEST_F(SheetSettingsFile, ASheetNoTemplateHasIsNamed) {
    write_file("SHEET.CFG", "sheet = 9999\n");
    SheetSettings s;
    std::string problem;
    EXPECT_FALSE(machine::sheet_settings_load(s, problem));
    EXPECT_EQ(problem, "No label sheet 9999: see penroster --sheets");
}

TEST(SheetTemplates, EveryBuiltInSheetKeepsItsLabelsOnThePage) {
    for (const machine::SheetTemplate& t : machine::sheet_templates())
        EXPECT_EQ(machine::sheet_template_check(t), "") << t.name;
    for (int across = 1; across <= 5; ++across)
        for (int lines : {2, 6, 7, 13, 18})
            EXPECT_EQ(
                machine::sheet_template_check(machine::continuous_form(across, 2.5, 26, lines)), "")
                << across << " across, " << lines << " lines";
}

}  // namespace
