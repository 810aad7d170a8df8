// Labels on the sheet printer (PENROSTER_PRINTER=pdf:FILE), printed from the PRINT menu on the
// scripted front end and read back from the PDF as poppler reads it (pdftotext -bbox: every
// word with its box on the page), so that what is checked is what a printer would print: each
// label's words inside its label's rectangle on every template, where a job starts on a
// half-used sheet, pages, offsets, text that is never cut, letters beyond ASCII, the
// calibration page's outlines (read from the page drawn as an image), and a memo's page.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/printer_options.h"
#include "labels/label_lines.h"
#include "labels/print_menu.h"
#include "lists/list_builder.h"
#include "memo/memo_print.h"
#include "platform/host/host_faults.h"
#include "platform/machine/printer.h"
#include "platform/machine/sheet_templates.h"
#include "support/program_fixture.h"
#include "support/scoped_env.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kTolerancePt = 0.5 * kPointsPerMm;  // 0.5 mm

struct Word {
    double x0, y0, x1, y1;  // points from the page's top-left corner
    std::string text;
};
using Page = std::vector<Word>;

bool installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The words of every page of the PDF, as pdftotext -bbox gives them.
std::vector<Page> pdf_words(const std::string& pdf) {
    const std::string html = pdf + ".html";
    std::vector<Page> pages;
    if (std::system(("pdftotext -bbox '" + pdf + "' '" + html + "'").c_str()) != 0) return pages;
    std::istringstream in(file_bytes(html));
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
        "yMax=\"([0-9.]+)\">(.*)</word>");
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos) pages.emplace_back();
        std::smatch m;
        if (!pages.empty() && std::regex_search(line, m, word))
            pages.back().push_back(
                {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return pages;
}

// A label's rectangle in points.
struct Rect {
    double x0, y0, x1, y1;
};
Rect label_rect(const machine::SheetTemplate& t, int slot, double dx = 0, double dy = 0) {
    const double x = t.x0 + (slot % t.columns) * t.pitch_x + dx;
    const double y = t.y0 + (slot / t.columns) * t.pitch_y + dy;
    return {x * kPointsPerMm, y * kPointsPerMm, (x + t.label_w) * kPointsPerMm,
            (y + t.label_h) * kPointsPerMm};
}

// The label (0-based) whose rectangle holds the word's centre, or -1.
int label_of(const machine::SheetTemplate& t, const Word& w) {
    const double cx = (w.x0 + w.x1) / 2, cy = (w.y0 + w.y1) / 2;
    for (int slot = 0; slot < t.labels_per_page(); ++slot) {
        const Rect r = label_rect(t, slot);
        if (cx >= r.x0 && cx <= r.x1 && cy >= r.y0 && cy <= r.y1) return slot;
    }
    return -1;
}

bool inside(const Word& w, const Rect& r) {
    return w.x0 >= r.x0 - kTolerancePt && w.x1 <= r.x1 + kTolerancePt &&
           w.y0 >= r.y0 - kTolerancePt && w.y1 <= r.y1 + kTolerancePt;
}

const machine::SheetTemplate& find_template(const std::string& name) {
    for (const machine::SheetTemplate& t : machine::sheet_templates())
        if (t.name == name) return t;
    static machine::SheetTemplate none;
    return none;
}

// Contact n: Last "Lnnn" (its label's number, so each label names itself), a street, a city.
std::vector<uint8_t> numbered(int n, const char* company = "Acme Tools") {
    std::vector<uint8_t> r(kRecordLength, 0);
    char last[16];
    std::snprintf(last, sizeof last, "L%03d", n);
    field_set(r.data(), kLast, last);
    field_set(r.data(), kFirst, "Ann");
    field_set(r.data(), kCompany, company);
    field_set(r.data(), kAddress1, "12 Main St");
    field_set(r.data(), kCity, "Olathe");
    field_set(r.data(), kState, "KS");
    field_set(r.data(), kZip, "66212");
    return r;
}

class SheetPrinting : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        if (!installed("pdftotext") || !installed("pdftoppm"))
            GTEST_SKIP() << "poppler-utils is not installed";
        start_program();
        pdf_ = path_of("labels.pdf");
        machine::printer_configure("pdf:" + pdf_);
    }
    void TearDown() override {
        machine::printer_shutdown();
        machine::printer_configure("");
        ProgramFixture::TearDown();
    }
    void load(int count, const char* company = "Acme Tools") {
        std::vector<std::vector<uint8_t>> records;
        for (int n = 1; n <= count; ++n) records.push_back(numbered(n, company));
        load_records(records);
    }
    void add(const std::vector<uint8_t>& record) { load_records({record}); }
    // A list of its own for each call (the one loaded before stays open).
    void load_records(const std::vector<std::vector<uint8_t>>& records) {
        const std::string name = "LIST" + std::to_string(++lists_);
        make_list_of(name.c_str(), "Numbered contacts", records);
        load_list(name.c_str(), static_cast<int>(records.size()));
    }
    int lists_ = 0;
    // PRINT, Entire Database from the first contact, "Start at label : " answered `start`.
    std::vector<Page> print_all(const std::string& start = "\r") {
        host.type("en").type(start);
        EXPECT_TRUE(run([] { print_menu(); }));
        return pdf_words(pdf_);
    }
    std::string pdf_;
};

// Every template: a full page of contacts, each label's words inside that label's rectangle
// (within 0.5 mm), the label numbered n holding contact n.
TEST_F(SheetPrinting, EveryTemplateSetsEachLabelInsideItsRectangle) {
    for (const machine::SheetTemplate& listed : machine::sheet_templates()) {
        SCOPED_TRACE(listed.name);
        // The continuous form follows the Design screen: 1 across, 3-inch labels, 5 lines.
        const machine::SheetTemplate t = listed.kind == machine::SheetKind::kContinuous
                                             ? machine::continuous_form(1, 3, 31, 6)
                                             : listed;
        ScopedEnv sheet("PENROSTER_SHEET", t.name);
        load(t.labels_per_page());
        const std::vector<Page> pages = print_all();
        ASSERT_EQ(pages.size(), 1u);
        int named = 0;
        for (const Word& w : pages[0]) {
            const int slot = label_of(t, w);
            ASSERT_GE(slot, 0) << w.text << " at " << w.x0 << "," << w.y0;
            EXPECT_TRUE(inside(w, label_rect(t, slot))) << w.text << " in label " << slot + 1;
            if (w.text[0] == 'L') {
                EXPECT_EQ(std::atoi(w.text.c_str() + 1), slot + 1) << w.text;
                ++named;
            }
        }
        EXPECT_EQ(named, t.labels_per_page());
        machine::printer_configure("pdf:" + pdf_);
    }
}

TEST_F(SheetPrinting, StartAtLabelSevenOn5160PutsTheFirstContactInRowThreeColumnOne) {
    const machine::SheetTemplate& t = find_template("5160");
    load(3);
    const std::vector<Page> pages = print_all("7\r");
    ASSERT_EQ(pages.size(), 1u);
    for (const Word& w : pages[0]) {
        if (w.text != "L001") continue;
        EXPECT_EQ(label_of(t, w), 6);  // label 7: row 3, column 1
        EXPECT_TRUE(inside(w, label_rect(t, 6)));
        return;
    }
    FAIL() << "L001 not found";
}

TEST_F(SheetPrinting, NextJobOffersTheNextFreeLabelOfTheLastSheet) {
    const machine::SheetTemplate& t = find_template("5160");
    load(4);
    print_all("7\r");  // labels 7-10
    std::vector<Page> pages = print_all("\r");
    ASSERT_EQ(pages.size(), 1u);
    for (const Word& w : pages[0])
        if (w.text == "L001") {
            EXPECT_EQ(label_of(t, w), 10);  // label 11
        }
}

TEST_F(SheetPrinting, ThirtyOneContactsOn5160GiveTwoPages) {
    load(31);
    const std::vector<Page> pages = print_all();
    ASSERT_EQ(pages.size(), 2u);
    const machine::SheetTemplate& t = find_template("5160");
    for (const Word& w : pages[1])
        if (w.text[0] == 'L') {
            EXPECT_EQ(w.text, "L031");
        }
    EXPECT_EQ(label_of(t, pages[1][0]), 0);
}

TEST_F(SheetPrinting, EscAtStartAtLabelEndsTheJobAndWritesNothing) {
    load(3);
    host.type("en").type("\x1b");
    EXPECT_TRUE(run([] { print_menu(); }));
    struct stat st {};
    EXPECT_NE(::stat(pdf_.c_str(), &st), 0);
}

TEST_F(SheetPrinting, OffsetsMoveEveryLabelByExactlyTheOffset) {
    load(30);
    const std::vector<Page> plain = print_all();
    const double dx = 3.5, dy = -2.25;
    ScopedEnv x("PENROSTER_SHEET_OFFSET_X", "3.5");
    ScopedEnv y("PENROSTER_SHEET_OFFSET_Y", "-2.25");
    machine::printer_configure("pdf:" + pdf_);
    const std::vector<Page> moved = print_all();
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(plain[0].size(), moved[0].size());
    for (size_t i = 0; i < plain[0].size(); ++i) {
        EXPECT_EQ(plain[0][i].text, moved[0][i].text);
        EXPECT_NEAR(moved[0][i].x0 - plain[0][i].x0, dx * kPointsPerMm, 0.02);
        EXPECT_NEAR(moved[0][i].y0 - plain[0][i].y0, dy * kPointsPerMm, 0.02);
    }
}

TEST_F(SheetPrinting, ScaleSetsEveryLabelFromThePagesCorner) {
    load(30);
    const std::vector<Page> plain = print_all();
    ScopedEnv scale("PENROSTER_SHEET_SCALE", "95");
    machine::printer_configure("pdf:" + pdf_);
    const std::vector<Page> scaled = print_all();
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(scaled.size(), 1u);
    ASSERT_EQ(plain[0].size(), scaled[0].size());
    for (size_t i = 0; i < plain[0].size(); ++i) {
        EXPECT_NEAR(scaled[0][i].x0, plain[0][i].x0 * 0.95, 0.05) << plain[0][i].text;
        EXPECT_NEAR(scaled[0][i].y0, plain[0][i].y0 * 0.95, 0.05) << plain[0][i].text;
    }
}

// A rotary card job with no sheet named goes on the cards of its size: 2 x 4 inch cards on
// Avery 5385, eight to a page.
TEST_F(SheetPrinting, RotaryCardsGoOnTheCardSheetOfTheirSize) {
    LabelFormat& f = label_format();
    f.labels_across = 1;
    f.width_code = 3;
    f.lines_per_label = kRotaryCard;
    load(9);
    const std::vector<Page> pages = print_all();
    ASSERT_EQ(pages.size(), 2u);
    const machine::SheetTemplate& t = find_template("5385");
    for (const Word& w : pages[0]) {
        const int slot = label_of(t, w);
        ASSERT_GE(slot, 0) << w.text;
        EXPECT_TRUE(inside(w, label_rect(t, slot))) << w.text;
        if (w.text[0] == 'L') {
            EXPECT_EQ(std::atoi(w.text.c_str() + 1), slot + 1);
        }
    }
}

TEST_F(SheetPrinting, ThirtyCharacterCompanyOn5160IsThereInFull) {
    const machine::SheetTemplate& t = find_template("5160");
    load(1, "Bolt & Nut Supply Company Inc.");  // 30 characters
    const std::vector<Page> pages = print_all();
    ASSERT_EQ(pages.size(), 1u);
    std::string company;
    for (const Word& w : pages[0]) {
        if (w.text == "Bolt" || !company.empty()) {
            if (company.size() >= 30) break;
            if (!company.empty()) company += ' ';
            company += w.text;
            EXPECT_TRUE(inside(w, label_rect(t, 0))) << w.text;
        }
    }
    EXPECT_EQ(company, "Bolt &amp; Nut Supply Company Inc.");
}

TEST_F(SheetPrinting, LongLinesAndManyLinesAreSetSmallerNeverCut) {
    // A 3 x 5 card's every field on a 1/2-inch label of 5167: nine lines, the longest 40
    // characters.
    ScopedEnv sheet("PENROSTER_SHEET", "5167");
    ScopedEnv close("PENROSTER_SHEET_CLOSE_UP", "no");
    LabelFormat& f = label_format();
    for (int& flag : f.field_flags) flag = 1;
    f.field_flags[kLabelCityStZip] = 0;
    f.labels_across = 1;
    f.width_code = 4;
    f.lines_per_label = kRotaryCard;
    std::vector<uint8_t> r = numbered(1, "Bolt & Nut Supply Company Inc.");
    field_set(r.data(), kAddress2, "Suite 500");
    field_set(r.data(), kPhone1, "(913) 555-1234");
    field_set(r.data(), kExt, "12");
    field_set(r.data(), kPhone2, "(913) 555-9876");
    field_set(r.data(), kNotes, "Call before noon, never on a Friday!!!!");
    add(r);
    const std::vector<Page> pages = print_all();
    ASSERT_EQ(pages.size(), 1u);
    // Set this small, poppler may split a word in two: the letters are compared.
    std::string text;
    for (const Word& w : pages[0]) {
        EXPECT_TRUE(inside(w, label_rect(find_template("5167"), 0))) << w.text;
        text += w.text;
    }
    for (const char* piece :
         {"AnnL001", "Bolt&amp;NutSupplyCompanyInc.", "12MainSt", "Suite500", "(913)555-1234Ext:12",
          "(913)555-9876", "Olathe,KS.66212", "Callbeforenoon,neveronaFriday!!!!"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " not in " << text;
}

TEST_F(SheetPrinting, LettersOfCodePage437ComeBackAsTheirLetters) {
    std::vector<uint8_t> r = numbered(1);
    field_set(r.data(), kLast, "M\x81ller");  // 81h: u with diaeresis
    field_set(r.data(), kCity, "K\x94ln");    // 94h: o with diaeresis
    add(r);
    const std::vector<Page> pages = print_all();
    ASSERT_EQ(pages.size(), 1u);
    std::string text;
    for (const Word& w : pages[0]) text += w.text + " ";
    EXPECT_NE(text.find("Müller"), std::string::npos) << text;
    EXPECT_NE(text.find("Köln,"), std::string::npos) << text;
}

// The calibration page drawn as an image at 10 pixels a millimetre: each label's outline
// dark at the middle of its four edges, the label white just inside them.
TEST_F(SheetPrinting, CalibrationPageDrawsEveryOutlineWhereTheTemplateSays) {
    for (const char* name : {"5160", "L7163", "5385"}) {
        SCOPED_TRACE(name);
        const machine::SheetTemplate& t = find_template(name);
        ScopedEnv sheet("PENROSTER_SHEET", name);
        load(1);
        host.type("t");
        ASSERT_TRUE(run([] { print_menu(); }));
        const std::string image = path_of("calibration");
        ASSERT_EQ(std::system(("pdftoppm -r 254 -gray '" + pdf_ + "' '" + image + "'").c_str()), 0);
        const std::string pgm = file_bytes(image + "-1.pgm");
        int w = 0, h = 0, max = 0, header = 0;
        ASSERT_EQ(std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &max, &header), 3);
        const size_t start = static_cast<size_t>(header) + 1;
        auto dark = [&](double x_mm, double y_mm) {
            // The darkest pixel within 0.3 mm: a 0.2 mm line lands on some of them.
            int darkest = 255;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int px = static_cast<int>(std::lround(x_mm * 10)) + dx;
                    const int py = static_cast<int>(std::lround(y_mm * 10)) + dy;
                    if (px < 0 || py < 0 || px >= w || py >= h) continue;
                    darkest =
                        std::min(darkest, static_cast<int>(static_cast<uint8_t>(
                                              pgm[start + static_cast<size_t>(py * w + px)])));
                }
            return darkest < 128;
        };
        for (int slot = 0; slot < t.labels_per_page(); ++slot) {
            const double x = t.x0 + (slot % t.columns) * t.pitch_x;
            const double y = t.y0 + (slot / t.columns) * t.pitch_y;
            const double mx = x + t.label_w / 4, my = y + t.label_h / 3;
            EXPECT_TRUE(dark(mx, y)) << "top edge of label " << slot + 1;
            EXPECT_TRUE(dark(mx, y + t.label_h)) << "bottom edge of label " << slot + 1;
            EXPECT_TRUE(dark(x, my)) << "left edge of label " << slot + 1;
            EXPECT_TRUE(dark(x + t.label_w, my)) << "right edge of label " << slot + 1;
            EXPECT_FALSE(dark(mx, y + 1.0)) << "inside label " << slot + 1;
        }
        machine::printer_configure("pdf:" + pdf_);
    }
}

TEST_F(SheetPrinting, SettingsFileProblemShowsInTheErrorBoxAndPrintsNothing) {
    write_file("SHEET.CFG", "sheet = 5160\nscale = lots\n");
    load(2);
    host.type("en").type("\r");  // the error box's key
    EXPECT_TRUE(run([] { print_menu(); }));
    struct stat st {};
    EXPECT_NE(::stat(pdf_.c_str(), &st), 0);
}

// A print command that takes the PDF and fails is told as the text printer's command is: the
// error box with its exit status at the end of the job.
TEST_F(SheetPrinting, APrintCommandThatFailsIsToldAtTheEndOfTheJob) {
    load(3);
    machine::printer_configure("pdf:|cat > /dev/null; exit 3");
    host.type("en\r");  // the box comes when the job ends
    EXPECT_FALSE(run([] { print_menu(); }));
    EXPECT_EQ(text_at(10, 37, 7), " ERROR ");
    const std::string how = "The print command failed: exit status 3";
    EXPECT_EQ(
        text_at(11, 16 + (50 - static_cast<int>(how.size())) / 2, static_cast<int>(how.size())),
        how);
}

// A PDF that could not be put in place is lost: the printer question says so at the end of
// the job, and again after Y (nothing could print it now), until N; the old file stays.
TEST_F(SheetPrinting, APdfThatCannotBePutInPlaceIsAskedAboutUntilGivenUp) {
    write_file("labels.pdf", "an earlier job");
    load(3);
    machine::HostFault plan;
    plan.kinds = machine::kCallRename;
    plan.nth = 1;
    plan.error = EIO;
    machine::host_fault_set(plan);
    host.type("en\r").type("y\r").type("n\r");
    EXPECT_TRUE(run([] { print_menu(); }));
    machine::host_fault_clear();
    EXPECT_TRUE(host.script_empty());
    EXPECT_EQ(read_file("labels.pdf"), "an earlier job");
}

TEST_F(SheetPrinting, MemoIsAPageOfTheTemplatesSizeWithEmphasisAsBold) {
    ScopedEnv sheet("PENROSTER_SHEET", "L7160");
    load(1);
    printer_options().epson = 1;
    printer_options().memo_heading = 1;
    ASSERT_TRUE(run([] { memo_print(); }));
    const std::vector<Page> pages = pdf_words(pdf_);
    ASSERT_EQ(pages.size(), 1u);
    std::string text;
    for (const Word& w : pages[0]) text += w.text + " ";
    EXPECT_NE(text.find("I N T E R O F F I C E"), std::string::npos) << text;
    EXPECT_NE(text.find("Date:"), std::string::npos) << text;
    EXPECT_NE(text.find("TO: Ann L001"), std::string::npos) << text;
    EXPECT_EQ(text.find("\x1b"), std::string::npos);
    const std::string html = file_bytes(pdf_ + ".html");
    EXPECT_NE(html.find("width=\"595.27"), std::string::npos) << "not an A4 page";
    ASSERT_EQ(std::system(("pdffonts '" + pdf_ + "' > '" + pdf_ + ".fonts'").c_str()), 0);
    EXPECT_NE(file_bytes(pdf_ + ".fonts").find("Bold"), std::string::npos);
}

}  // namespace
