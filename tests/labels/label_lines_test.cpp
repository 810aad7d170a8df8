// The lines of a label composed from one record, in print and on the test label.
#include "labels/label_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/mailing_list.h"
#include "support/contact_record.h"

namespace {

using Lines = std::vector<std::string>;

// Ann Adams of Acme Tools, the record each case changes a field or two of.
struct AnnAdams : Contact {
    AnnAdams() {
        first = "Ann";
        last = "Adams";
        company = "Acme Tools";
        address1 = "1 Main St";
        address2 = "Suite 5";
        city = "Olathe";
        state = "KS";
        zip = "66212-1234";
        phone1 = "(913) 555-1234";
        notes = "Buys in bulk";
    }
};

// Builds a format in which only the named fields are on. Each entry of fields is used as an index
// into field_flags with no range check, so pass only kLabel constants. The order of the list is
// lost, because each field becomes a flag: notes before name gives the same format as name before
// notes.
LabelFormat format_of(std::vector<int> fields, int lines, const char* ad = "") {
    LabelFormat format;
    // Cleared first, so that no flag a new LabelFormat may start with adds a line to a case.
    for (int& flag : format.field_flags) flag = 0;
    for (int f : fields) format.field_flags[f] = 1;
    format.lines_per_label = lines;
    // An ad longer than the array is cut and still ends in a NUL; the default empty text means no
    // ad line.
    std::snprintf(format.ad_line, sizeof format.ad_line, "%s", ad);
    return format;
}

// One row of the table below. An empty {} for record gives Ann Adams unchanged, since her
// constructor still runs. The name becomes part of the test's name, so it must be unique and hold
// no blanks or punctuation.
struct PrintCase {
    const char* name;
    AnnAdams record;
    std::vector<int> fields;
    int lines;
    const char* ad;
    Lines expected;
};

// GoogleTest finds this by its name and signature; without it a failing case would be shown as the
// raw bytes of the struct.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintedLines : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintedLines, AreComposedByTheRules) {
    const PrintCase& c = GetParam();
    const std::vector<uint8_t> r = contact_record(c.record);
    // The whole vector is compared, so a missing line, an extra empty one or a lost trailing
    // blank, as in "Olathe, KS. ", fails the case.
    EXPECT_EQ(label_lines(r.data(), format_of(c.fields, c.lines, c.ad)), c.expected);
}

AnnAdams with_phone(const char* phone, const char* ext) {
    AnnAdams f;
    f.phone1 = phone;
    f.ext = ext;
    return f;
}
AnnAdams with_zip(const char* zip) {
    AnnAdams f;
    f.zip = zip;
    return f;
}
AnnAdams no_first_no_city() {
    AnnAdams f;
    f.first = "";
    f.city = "";
    return f;
}

// Several cases pin the budget. Five fields on 4 lines lose the notes, the last in output order
// though named first. An ad line uses one line, so with a budget of 1 the name is gone. An empty
// Phone 2 still uses a line: of 2 lines the name takes one and the empty text the other, and the
// notes drop out. An empty city takes its comma with it, leaving "KS. 66212-1234".
INSTANTIATE_TEST_SUITE_P(
    Labels, PrintedLines,
    ::testing::Values(
        PrintCase{"BuiltInFormat",
                  {},
                  {kLabelName, kLabelCompany, kLabelAddress1, kLabelCityState, kLabelZip},
                  5,
                  "",
                  {"Ann Adams", "Acme Tools", "1 Main St", "Olathe, KS. ", "66212-1234"}},
        PrintCase{"OutputOrderAndBudget",
                  {},
                  {kLabelNotes, kLabelZip, kLabelAddress2, kLabelName, kLabelCompany},
                  4,
                  "",
                  {"Ann Adams", "Acme Tools", "Suite 5", "66212-1234"}},
        PrintCase{"AdLineTakesALine", {}, {kLabelName}, 2, "Sale!", {"Sale!", "Ann Adams"}},
        PrintCase{"AdLineAloneOnOneLine", {}, {kLabelName}, 1, "Sale!", {"Sale!"}},
        PrintCase{"NoFirstNameKeepsTheBlank",
                  no_first_no_city(),
                  {kLabelName, kLabelCityStZip},
                  6,
                  "",
                  {" Adams", "KS. 66212-1234"}},
        PrintCase{"PhoneWithAreaCode", {}, {kLabelPhone1}, 1, "", {"(913) 555-1234"}},
        PrintCase{"PhoneWithoutAreaCode",
                  with_phone("(   ) 555-1234", "12"),
                  {kLabelPhone1},
                  1,
                  "",
                  {"555-1234 Ext:12"}},
        PrintCase{"BlankPhoneStillCarriesTheExtension",
                  with_phone("(   )    -    ", "12"),
                  {kLabelPhone1, kLabelName},
                  2,
                  "",
                  {"Ann Adams", " Ext:12"}},
        PrintCase{"ExtensionNotBeginningWithADigit",
                  with_phone("(913) 555-1234", "x12"),
                  {kLabelPhone1},
                  1,
                  "",
                  {"(913) 555-1234"}},
        PrintCase{"PartlyBlankAreaCodeStays",
                  with_phone("( 13) 555-1234", ""),
                  {kLabelPhone1},
                  1,
                  "",
                  {"( 13) 555-1234"}},
        PrintCase{"EmptyPhone2CountsAgainstTheBudget",
                  {},
                  {kLabelPhone2, kLabelName, kLabelNotes},
                  2,
                  "",
                  {"Ann Adams", ""}},
        PrintCase{"BareHyphenCutByCityState",
                  with_zip("66212-"),
                  {kLabelCityState, kLabelZip},
                  2,
                  "",
                  {"Olathe, KS. ", "66212"}},
        PrintCase{"BareHyphenKeptWithZipAlone", with_zip("66212-"), {kLabelZip}, 1, "", {"66212-"}},
        PrintCase{"BareHyphenCutInCityStZip",
                  with_zip("66212-"),
                  {kLabelCityStZip},
                  1,
                  "",
                  {"Olathe, KS. 66212"}},
        PrintCase{"CanadianCodeUntouched",
                  with_zip("K1A-0B1"),
                  {kLabelCityStZip},
                  1,
                  "",
                  {"Olathe, KS. K1A-0B1"}},
        PrintCase{"FewerFieldsThanLines", {}, {kLabelName}, 6, "", {"Ann Adams"}}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

TEST(LabelLines, TestLabelVariantDiffersInPhonesAndZip) {
    // Both values come out differently in print, where this area code would stay and the ZIP code
    // beside a city line would be cut to "66212".
    AnnAdams f = with_phone("( 13) 555-1234", "12");
    f.zip = "66212-";
    const std::vector<uint8_t> r = contact_record(f);
    std::vector<LabelLine> lines;
    compose_label(r.data(), format_of({kLabelPhone1, kLabelCityState, kLabelZip}, 3),
                  LabelVariant::kTestLabel, lines);
    // Stops the test here if the count is wrong, since the checks below index into the vector.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "555-1234");  // the second character blank is enough on screen
    // The test label keeps the extension apart from the phone text; print joins them in one
    // string, as in "555-1234 Ext:12".
    EXPECT_EQ(lines[0].extension, "Ext:12");
    EXPECT_EQ(lines[1].text, "Olathe, KS. ");
    EXPECT_EQ(lines[2].text, "66212-");  // no hyphen rule on the test label

    // No extension beside an empty phone.
    const std::vector<uint8_t> blank = contact_record(with_phone("", "12"));
    // The vector still holds three lines from the first call, so the size of 1 below also shows
    // that compose_label replaces what it is given instead of adding to it.
    compose_label(blank.data(), format_of({kLabelPhone1}, 1), LabelVariant::kTestLabel, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "");
    EXPECT_EQ(lines[0].extension, "");
}

TEST(LabelLines, BudgetsOfLabelsAndCards) {
    LabelFormat f;
    f.lines_per_label = 3;
    EXPECT_EQ(label_line_budget(f, LabelVariant::kPrint), 3);
    // At 7 the setting is no longer a plain count of lines: the width code decides, giving 17 at
    // code 4 and 12 at code 3 in print.
    f.lines_per_label = 7;
    f.width_code = 4;
    EXPECT_EQ(label_line_budget(f, LabelVariant::kPrint), 17);
    // The same card has four lines fewer on the test label than in print.
    EXPECT_EQ(label_line_budget(f, LabelVariant::kTestLabel), 13);
    f.width_code = 3;
    EXPECT_EQ(label_line_budget(f, LabelVariant::kPrint), 12);
    f.lines_per_label = 0;  // a damaged setting still gives a label of one line
    EXPECT_EQ(label_line_budget(f, LabelVariant::kPrint), 1);
}

// Guards against reading on until a NUL turns up, which here would run through the neighbouring
// fields and past the end of the record.
TEST(LabelLines, FieldsWithoutTheirEndAreReadWithinTheirSlots) {
    std::vector<uint8_t> r(kRecordLength, 'Z');  // no NUL anywhere
    LabelFormat format = format_of({kLabelName, kLabelNotes}, 2);
    // Overwrites the whole array, including the NUL that format_of put there.
    std::memset(format.ad_line, 'A', sizeof format.ad_line);  // nor in the ad line
    const Lines lines = label_lines(r.data(), format);
    // The ad line takes one of the two lines and the name the other, so the notes are left out.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(kAdLineLength, 'A'));
    EXPECT_EQ(lines[1], field_string(r.data(), kFirst) + " " + field_string(r.data(), kLast));
    // A bound that does not rest on field_string, which also built the expected text above: both
    // slots in full and the blank between them.
    EXPECT_LE(lines[1].size(), static_cast<size_t>(kFirst.size + 1 + kLast.size));
}

}  // namespace
