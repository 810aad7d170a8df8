// The text formats on their own: the four export lines of a small fixture byte for byte, the
// selected fields, and a table of import lines for every parser.
#include "transfer/transfer_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "transfer/transfer_records.h"

namespace {

// The company holds a comma and the notes hold quotes, so this one record makes the writers both
// quote a value and double the quotes inside it. The initializer starts with last and first name,
// while the export lines below end with them.
const Contact kAcme = {"Smith",          "John",        "Acme, Inc.", "1 Main St",      "Suite 2",
                       "Springfield",    "IL",          "62701-1234", "(217) 555-1212", "42",
                       "(217) 555-0000", "Says \"hi\"", "VIP"};

// Every flag is cleared before the listed ones are set, so the result does not depend on what a
// new LabelFormat selects. The order of the list is lost here: only which flags are on reaches the
// writer.
LabelFormat flags(std::initializer_list<int> selected) {
    LabelFormat format;
    for (int& f : format.field_flags) f = 0;
    for (int field : selected) format.field_flags[field] = 1;
    return format;
}

// The record returned by contact_record is a temporary that lives until the end of the full
// expression, so its data() pointer is good for this one call only and must not be kept.
std::string exported(int format, const Contact& fields, const LabelFormat& label) {
    std::string out;
    write_export_record(out, format, contact_record(fields).data(), selected_fields(label));
    return out;
}

// The text must not be longer than the width: the subtraction is unsigned, so a longer text would
// wrap to a huge count and the string constructor would throw.
std::string pad(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ');
}

TEST(ExportLines, SdfLineHasEveryFieldInItsColumns) {
    // State, ZIP and both phones go in without pad because their values already fill their
    // columns: 2, 10 and 14 characters. The columns add up to 215, and CR LF makes 217. Only the
    // company is selected below, yet every field is expected, since the selection has no effect on
    // this format.
    const std::string expected = pad("Acme, Inc.", 30) + pad("1 Main St", 25) + pad("Suite 2", 25) +
                                 pad("Springfield", 20) + "IL" + "62701-1234" + "(217) 555-1212" +
                                 pad("42", 4) + "(217) 555-0000" + pad("Says \"hi\"", 40) +
                                 pad("VIP", 6) + pad("Smith", 15) + pad("John", 10) + "\r\n";
    EXPECT_EQ(exported(kFormatSdf, kAcme, flags({kLabelCompany})), expected);
    EXPECT_EQ(expected.size(), static_cast<size_t>(kSdfLineLength + 2));
}

TEST(ExportLines, SdfOfEmptyRecordAndFullWidthFields) {
    EXPECT_EQ(exported(kFormatSdf, Contact{}, LabelFormat{}), std::string(215, ' ') + "\r\n");
    Contact full;
    // Values as wide as their columns must come out whole and with nothing between them: 30
    // characters of company followed by 25 of address fill exactly the first 55 columns.
    full.company = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // exactly 30
    full.address1 = "abcdefghijklmnopqrstuvwxy";      // exactly 25
    const std::string line = exported(kFormatSdf, full, LabelFormat{});
    EXPECT_EQ(line.substr(0, 55), std::string(full.company) + full.address1);
    EXPECT_EQ(line.size(), 217u);
}

// The elements of `selected` live in an array tied to the case it was initialized in. Use the
// cases where they are declared; a copy that outlives the table would point at a dead array.
struct SelectedCase {
    const char* what;
    std::initializer_list<int> selected;
    int format;
    const char* expected;
};

TEST(ExportLines, SelectedFieldRecordsByteForByte) {
    // Last and first name close every record, whatever is selected. The "table order" row lists
    // its fields backwards to show that the order of selection does not count, and its city, state
    // and ZIP appear twice because kLabelCityStZip overlaps kLabelCityState and kLabelZip.
    const SelectedCase cases[] = {
        {"mail-merge, nothing selected", {}, kFormatMailMerge, "\"Smith\",\"John\"\r\n"},
        {"mail-merge, Name makes no difference",
         {kLabelName},
         kFormatMailMerge,
         "\"Smith\",\"John\"\r\n"},
        {"mail-merge, company and zip",
         {kLabelCompany, kLabelZip},
         kFormatMailMerge,
         "\"Acme, Inc.\",\"62701-1234\",\"Smith\",\"John\"\r\n"},
        {"mail-merge doubles inner quotes",
         {kLabelNotes},
         kFormatMailMerge,
         "\"Says \"\"hi\"\"\",\"Smith\",\"John\"\r\n"},
        {"delimited quotes a comma only where there is one",
         {kLabelCompany, kLabelAddress1},
         kFormatDelimited,
         "\"Acme, Inc.\",1 Main St,Smith,John\r\n"},
        {"delimited quotes and doubles a quote",
         {kLabelNotes},
         kFormatDelimited,
         "\"Says \"\"hi\"\"\",Smith,John\r\n"},
        {"delimited phone and extension",
         {kLabelPhone1},
         kFormatDelimited,
         "(217) 555-1212,42,Smith,John\r\n"},
        {"every field in table order",
         {kLabelNotes, kLabelPhone2, kLabelZip, kLabelCityState, kLabelCityStZip, kLabelPhone1,
          kLabelAddress2, kLabelAddress1, kLabelCompany},
         kFormatDelimited,
         "\"Acme, Inc.\",1 Main St,Suite 2,Springfield,IL,62701-1234,Springfield,IL,"
         "62701-1234,(217) 555-1212,42,(217) 555-0000,\"Says \"\"hi\"\"\",Smith,John\r\n"},
        {"ascii city, state, zip",
         {kLabelCityStZip},
         kFormatAscii,
         "Springfield\r\nIL\r\n62701-1234\r\nSmith\r\nJohn\r\n"},
    };
    for (const SelectedCase& c : cases)
        EXPECT_EQ(exported(c.format, kAcme, flags(c.selected)), c.expected) << c.what;

    // Phone 1 brings the extension along as a value of its own. When that is empty its separator
    // must still be written, giving ",,", or the names after it would move one field to the left
    // on import.
    Contact no_ext = kAcme;
    no_ext.ext = "";
    EXPECT_EQ(exported(kFormatDelimited, no_ext, flags({kLabelPhone1})),
              "(217) 555-1212,,Smith,John\r\n");
}

// One import line through its parser; the fields as "name=value" for the ones not empty.
std::string imported(int format, const std::string& line, const LabelFormat& label) {
    // The record starts as all zeros because record_text fails on any nonzero byte behind a value;
    // leftovers in fields the line does not reach would also show up as values.
    std::vector<uint8_t> r(kRecordLength, 0);
    // The label only matters to the second parser. Any format other than SDF goes there, so
    // mail-merge and delimited lines are read by the same code.
    if (format == kFormatSdf) parse_sdf_line(line, r.data());
    else parse_selected_line(line, r.data(), selected_fields(label));
    return record_text(r.data());
}

// `line` is a std::string, unlike `expected`, because several rows build it at run time from
// repeated characters.
struct ImportCase {
    const char* what;
    std::initializer_list<int> selected;
    std::string line;
    const char* expected;
};

TEST(ImportLines, DelimitedAndMailMergeValues) {
    const std::string long_company(35, 'C');
    // Values fill the selected fields first, then last and first name. With company and address 1
    // selected, "A,B,C,D" ends in last=C and first=D; with company alone, D has no field left and
    // is dropped. The 35 C's come back as 30, the width of the company field.
    const ImportCase cases[] = {
        {"four values, two fields selected",
         {kLabelCompany, kLabelAddress1},
         "A,B,C,D",
         "company=A address1=B last=C first=D"},
        {"too many values are dropped", {kLabelCompany}, "A,B,C,D", "company=A last=B first=C"},
        {"an empty value keeps its place",
         {kLabelCompany, kLabelAddress1},
         "A,,C,D",
         "company=A last=C first=D"},
        {"quoted commas stay in the value",
         {kLabelCompany},
         "\"Acme, Inc.\",Smith,John",
         "company=Acme, Inc. last=Smith first=John"},
        {"doubled quotes stand for one",
         {kLabelNotes},
         "\"Says \"\"hi\"\"\",Smith,John",
         "notes=Says \"hi\" last=Smith first=John"},
        {"mail-merge line",
         {kLabelZip},
         "\"62701\",\"Smith\",\"John\"",
         "zip=62701 last=Smith first=John"},
        {"empty quoted values keep their place",
         {kLabelCompany},
         "\"\",\"Smith\",\"John\"",
         "last=Smith first=John"},
        {"a long value is cut to its field",
         {kLabelCompany},
         "\"" + long_company + "\",Smith,John",
         "company=CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC last=Smith first=John"},
        {"a line of separators only", {kLabelCompany}, ",,,,,,", ""},
        {"an empty line", {kLabelCompany}, "", ""},
        {"fewer values than fields",
         {kLabelCompany, kLabelAddress1},
         "A,B",
         "company=A address1=B"},
        {"blanks are kept", {}, " Smith , John", "last= Smith  first= John"},
        {"an unclosed quote runs to the line end", {}, "\"Smith,John", "last=Smith,John"},
        {"text after a closing quote belongs to the value",
         {},
         "\"Smi\"th,John",
         "last=Smith first=John"},
        {"a bare quote inside an unquoted value", {}, "O\"Neil,Pat", "last=O\"Neil first=Pat"},
        {"the key is never filled", {}, "Smith,John,VIP", "last=Smith first=John"},
    };
    for (const ImportCase& c : cases)
        EXPECT_EQ(imported(kFormatDelimited, c.line, flags(c.selected)), c.expected) << c.what;
}

TEST(ImportLines, SdfColumns) {
    const Contact all = kAcme;
    std::string line;
    write_sdf_record(line, contact_record(all).data());
    line.resize(line.size() - 2);  // the reader hands lines without their end
    EXPECT_EQ(imported(kFormatSdf, line, LabelFormat{}),
              "company=Acme, Inc. address1=1 Main St address2=Suite 2 city=Springfield state=IL "
              "zip=62701-1234 phone1=(217) 555-1212 ext=42 phone2=(217) 555-0000 "
              "notes=Says \"hi\" key=VIP last=Smith first=John");

    // The blank runs place text at a column. The key starts at 184, the sum of the ten widths
    // before it; its 6 characters put Smith at 190, and the first name starts at 205 and ends at
    // 215, so EXTRA lies outside. In "\x01KEY" the escape ends at K, which is no hex digit; a
    // letter from A to F there would become part of it.
    const ImportCase cases[] = {
        {"a short line leaves later fields empty", {}, "Acme  ", "company=Acme"},
        {"an all-blank company is a null key",
         {},
         std::string(30, ' ') + "1 Main",
         "address1=1 Main"},
        {"leading blanks stay", {}, "  Acme", "company=  Acme"},
        {"a key starting with byte 1 is stored empty",
         {},
         std::string(184, ' ') + "\x01KEY  Smith",
         "last=Smith"},
        {"a line longer than 215 characters ignores the rest",
         {},
         std::string(205, ' ') + "John      EXTRA",
         "first=John"},
    };
    for (const ImportCase& c : cases)
        EXPECT_EQ(imported(kFormatSdf, c.line, LabelFormat{}), c.expected) << c.what;
}

TEST(ImportLines, TrimTrailingBlanks) {
    // The trimming is done in place, so the texts are writable arrays and not pointers to
    // literals.
    char text[] = "Smith   ";
    trim_trailing_blanks(text);
    EXPECT_STREQ(text, "Smith");
    char blanks[] = "    ";
    trim_trailing_blanks(blanks);
    EXPECT_STREQ(blanks, "");
    char inner[] = " a b ";
    trim_trailing_blanks(inner);
    EXPECT_STREQ(inner, " a b");
}

// Every delimited and mail-merge line written reads back as the record it came from.
TEST(ImportLines, WrittenLinesReadBack) {
    static const std::string notes(40, 'N');
    // The second record puts separators and quotes inside values, even as a whole value. The third
    // has only notes, so its line is mostly empty values that must hold their places for the notes
    // to land in the right field.
    const Contact tricky[] = {
        kAcme,
        {"O\"Brien", "Jo,Ann", "\"Quoted\"", ",", "\"", "", "", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", "", "", "", "", notes.c_str(), ""},
    };
    // These flags cover every field but the key once each, which is what lets the whole record be
    // compared afterwards.
    const LabelFormat all = flags({kLabelCompany, kLabelAddress1, kLabelAddress2, kLabelCityStZip,
                                   kLabelPhone1, kLabelPhone2, kLabelNotes});
    for (const int format : {kFormatMailMerge, kFormatDelimited}) {
        for (const Contact& f : tricky) {
            std::vector<uint8_t> original = contact_record(f);
            field_set(original.data(), kKey, "");  // not carried by these formats
            std::string line;
            write_export_record(line, format, original.data(), selected_fields(all));
            // Drops the CR LF that the writer adds; left on, it would become part of the last
            // value, the first name.
            line.resize(line.size() - 2);
            std::vector<uint8_t> back(kRecordLength, 0);
            parse_selected_line(line, back.data(), selected_fields(all));
            // Compares all bytes of the record, not just the texts, so stray bytes after a value's
            // end fail here too.
            EXPECT_EQ(back, original) << format << ": " << line;
        }
    }
}

}  // namespace
