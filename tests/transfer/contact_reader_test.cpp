// Import files as other programs write them, read contact by contact: spreadsheets' CSV with
// a header row (LibreOffice and Excel, Google Contacts, Outlook), a file without one, and vCard
// 2.1, 3.0 and 4.0; the pieces underneath (separators, values, ZIPs, phones, code pages).
#include "transfer/contact_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/label_format.h"
#include "transfer/code_pages.h"
#include "transfer/contact_values.h"
#include "transfer/delimited_values.h"
#include "transfer/transfer_records.h"

namespace {

using Texts = std::vector<std::string>;

std::string fixture(const char* name) { return std::string(PENROSTER_FIXTURES) + "/" + name; }

struct Read {
    Texts contacts;
    ImportCounts counts;
    bool header = false;
    char separator = 0;
    TextCharset charset = TextCharset::kAuto;
};

Read read_file(const std::string& path, int format, TextCharset chosen = TextCharset::kAuto) {
    Read out;
    FILE* stream = std::fopen(path.c_str(), "rb");
    EXPECT_NE(stream, nullptr) << path;
    if (!stream) return out;
    bool readable = false;
    ReaderSettings settings;
    settings.format = format;
    settings.charset = out.charset = file_charset(stream, chosen, readable);
    EXPECT_TRUE(readable);
    LabelFormat company_only{};
    for (int& flag : company_only.field_flags) flag = 0;
    company_only.field_flags[kLabelCompany] = 1;
    settings.fields = selected_fields(company_only);
    ContactReader reader(stream, settings);
    uint8_t record[kRecordLength];
    int got = 0;
    while ((got = reader.next(record)) != 0) {
        EXPECT_EQ(got, 1) << path << " line " << reader.line() << ": " << reader.why();
        if (got != 1) break;
        out.contacts.push_back(record_text(record));
    }
    out.counts = reader.counts();
    out.header = reader.header_row();
    out.separator = reader.separator();
    std::fclose(stream);
    return out;
}

struct FileCase {
    const char* file;
    int format;
    TextCharset chosen;
    Texts expected;
};

TEST(ContactReader, FilesAsOtherProgramsWriteThem) {
    const FileCase cases[] = {
        // LibreOffice and Excel, "CSV UTF-8": byte-order mark, CR LF, a header row, quotes.
        {"libreoffice.csv",
         kFormatCsv,
         TextCharset::kAuto,
         {"company=Acme Tools, Inc. address1=12 Main St city=New York state=NY zip=10001- "
          "phone1=(212) 555-0101 notes=Says \"hi\" last=Smith first=Anna",
          "address1=1 Elm St city=Buffalo state=NY zip=14201- phone1=(212) 555-0199 ext=12 "
          "last=Vandermeulen-Be first=Ann",
          "company=Stra\xE1"
          "enbau city=Albany state=NY zip=12207-1234 last=Br\x81"
          "ck "
          "first=J\x81rgen"}},
        // A German Excel's "CSV (semicolon)" in Windows-1252.
        {"excel_semicolon_1252.csv",
         kFormatDelimited,
         TextCharset::kWindows1252,
         {"company=B\x84"
          "ckerei M\x81ller city=Kansas City zip=64101- last=M\x81ller "
          "first=J\x94rg"}},
        // Google Contacts: the work address before the home one, the work phone first.
        {"google_contacts.csv",
         kFormatCsv,
         TextCharset::kAuto,
         {"company=Navy Labs address1=1 Yard Way address2=Suite 3 city=Kansas City state=MO "
          "zip=64105- phone1=(816) 555-0110 phone2=(913) 555-0134 notes=Met at the conference "
          "last=Hopper first=Grace"}},
        // Outlook: the business address and phone, then the mobile.
        {"outlook.csv",
         kFormatCsv,
         TextCharset::kAuto,
         {"company=Engines Ltd address1=20 Works Blvd city=Lenexa state=KS zip=66215- "
          "phone1=(816) 555-0200 phone2=(913) 555-0300 last=Lovelace first=Ada"}},
        // No header row: the values follow the Design screen's fields, as the import always read.
        {"positional.del",
         kFormatDelimited,
         TextCharset::kAuto,
         {"company=Acme Tools last=Smith first=Anna",
          "company=Northstar Realty last=Jones first=Bob"}},
        // A phone's vCard 2.1: quoted-printable with soft line breaks, CHARSET, bare types.
        {"phone_2_1.vcf",
         kFormatVcard,
         TextCharset::kAuto,
         {"company=B\x84"
          "ckerei address1=1 Market Sq address2=Floor 2 city=Kansas City state=MO "
          "zip=64106- phone1=(816) 555-0123 phone2=(816) 555-0199 notes=Prefers calls after 5pm "
          "last=M\x81ller first=J\x94rg",
          "phone1=(913) 555-0142 last=Cher"}},
        // vCard 3.0: escapes, a folded line, the work phone with its extension, ZIP+4.
        {"three.vcf",
         kFormatVcard,
         TextCharset::kAuto,
         {"company=Navy Labs, Inc. address1=1 Yard Way address2=Suite 3 city=Kansas City "
          "state=MO zip=64105-1234 phone1=(816) 555-0110 ext=42 phone2=(913) 555-0134 "
          "notes=First line second line last=Hopper first=Grace",
          "company=Bletchley last=Turing first=Alan"}},
        // vCard 4.0: tel: URIs with ;ext=, quoted types, a card with only a company.
        {"four.vcf",
         kFormatVcard,
         TextCharset::kAuto,
         {"address1=3 Orbit Ln city=Hampton state=VA zip=23666- phone1=(913) 555-0177 ext=9 "
          "phone2=(913) 555-0178 last=Johnson first=Katherine",
          "company=NACA last=Vaughan first=Dorothy", "company=Only A Company"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.file);
        const Read read = read_file(fixture(c.file), c.format, c.chosen);
        EXPECT_EQ(read.contacts, c.expected);
        EXPECT_EQ(read.counts.unconverted, 0);
    }
}

TEST(ContactReader, WhatTheFirstLineShows) {
    const Read libre = read_file(fixture("libreoffice.csv"), kFormatCsv);
    EXPECT_TRUE(libre.header);
    EXPECT_EQ(libre.separator, ',');
    EXPECT_EQ(libre.charset, TextCharset::kUtf8);
    EXPECT_EQ(libre.counts.cut, 1);  // "Vandermeulen-Berg" is 17 characters
    EXPECT_EQ(libre.counts.first_cut_line, 3);
    EXPECT_STREQ(field_caption(libre.counts.first_cut_field), "Last");

    const Read excel =
        read_file(fixture("excel_semicolon_1252.csv"), kFormatCsv, TextCharset::kWindows1252);
    EXPECT_TRUE(excel.header);
    EXPECT_EQ(excel.separator, ';');
    // Read as code page 437 (the automatic choice for a file that is not UTF-8) the letters
    // are others, but nothing is lost.
    const Read as_pc = read_file(fixture("excel_semicolon_1252.csv"), kFormatCsv);
    EXPECT_EQ(as_pc.charset, TextCharset::kCp437);
    ASSERT_EQ(as_pc.contacts.size(), 1u);
    EXPECT_NE(as_pc.contacts[0].find("last=M\xFCller"), std::string::npos);

    const Read plain = read_file(fixture("positional.del"), kFormatDelimited);
    EXPECT_FALSE(plain.header);
}

TEST(ContactReader, Separators) {
    struct Case {
        const char* line;
        char separator;
    };
    const Case cases[] = {
        {"a,b;c", ','},  {"a;b;c", ';'},       {"a\tb\tc", '\t'}, {"\"x,y\";b", ';'},
        {"a;b\tc", ';'}, {"\"a,b\"\tc", '\t'}, {"abc", ','},
    };
    for (const Case& c : cases) EXPECT_EQ(find_separator(c.line), c.separator) << c.line;
    std::vector<std::string> values;
    split_values("\"A; \"\"B\"\"\";;C ", ';', values);
    EXPECT_EQ(values, (std::vector<std::string>{"A; \"B\"", "", "C "}));
    split_values("", ',', values);
    EXPECT_EQ(values, (std::vector<std::string>{""}));
}

TEST(ContactReader, ZipsAndPhones) {
    struct Zip {
        const char* in;
        const char* out;
    };
    const Zip zips[] = {{"14201", "14201-"},          {"142011234", "14201-1234"},
                        {"14201-1234", "14201-1234"}, {"1420", "1420"},
                        {"K1A-0B1", "K1A-0B1"},       {"", ""}};
    for (const Zip& z : zips) EXPECT_EQ(us_zip_form(z.in), z.out) << z.in;
    struct Phone {
        const char* in;
        const char* out;
        const char* ext;
    };
    const Phone phones[] = {
        {"+1 (212) 555-0101", "(212) 555-0101", ""},
        {"212.555.0101 x 7", "(212) 555-0101", "7"},
        {"+1-212-555-0101;ext=77", "(212) 555-0101", "77"},
        {"555-0101", "555-0101", ""},
        {"+44 20 7946 0958", "+44 20 7946 0958", ""},
        {"CALL ME", "CALL ME", ""},
    };
    for (const Phone& p : phones) {
        std::string ext;
        EXPECT_EQ(phone_form(p.in, ext), p.out) << p.in;
        EXPECT_EQ(ext, p.ext) << p.in;
    }
}

// A NUL inside a value (quoted-printable "=00" in a vCard) is stored as a blank: the field's
// text is whole and the rest of its slot zero, as every field of a record is.
TEST(ContactReader, ANulInsideAValueIsABlank) {
    uint8_t record[kRecordLength];
    std::memset(record, 0xFF, sizeof record);
    ImportCounts counts;
    contact_store_value(record, kAddress1, std::string_view("1 Market Sq\0Floor 2", 19), 1, counts);
    EXPECT_EQ(field_string(record, kAddress1), "1 Market Sq Floor 2");
    for (int i = 19; i < kAddress1.size; ++i) EXPECT_EQ(record[kAddress1.offset + i], 0) << i;
    EXPECT_EQ(counts.cut, 0);
}

TEST(ContactReader, CodePages) {
    std::string out;
    EXPECT_EQ(text_to_cp437(TextCharset::kWindows1252, "M\xFCller \x80", out), 1u);  // the euro
    EXPECT_EQ(out, "M\x81ller ?");
    out.clear();
    EXPECT_EQ(cp437_to_text(TextCharset::kWindows1252, "M\x81ller \xC9", out), 1u);  // a box
    EXPECT_EQ(out, "M\xFCller ?");
    out.clear();
    EXPECT_EQ(cp437_to_text(TextCharset::kCp437, "\xC9\xCD\xBB", out), 0u);
    EXPECT_EQ(out, "\xC9\xCD\xBB");
    // A code page 437 file whose box characters happen to form UTF-8 ("\xC9\xB3" is U+0273) is
    // read as UTF-8 only when the choice is automatic.
    EXPECT_EQ(import_charset(TextCharset::kAuto, false, true, true), TextCharset::kUtf8);
    EXPECT_EQ(import_charset(TextCharset::kCp437, false, true, true), TextCharset::kCp437);
    EXPECT_EQ(import_charset(TextCharset::kAuto, false, true, false), TextCharset::kCp437);
    EXPECT_EQ(import_charset(TextCharset::kAuto, true, false, false), TextCharset::kUtf8);
}

// A UTF-8 character cut between two reads of the detection is still UTF-8.
TEST(ContactReader, DetectionAcrossReads) {
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    const std::string bytes = std::string((1 << 16) - 1, 'a') + "\xC3\xBC\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    bool readable = false;
    EXPECT_EQ(file_charset(stream, TextCharset::kAuto, readable), TextCharset::kUtf8);
    EXPECT_TRUE(readable);
    std::fclose(stream);
}

}  // namespace
