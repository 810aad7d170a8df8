// Telling UTF-8 files from code page 437 ones, and converting between the two.
#include "transfer/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CheckCase {
    const char* what;
    std::string bytes;
    bool valid;
    bool non_ascii;
};

TEST(Utf8Text, CheckTellsUtf8FromCodePage437) {
    const CheckCase cases[] = {
        {"plain ASCII", "Smith,John\r\n", true, false},
        {"accents", "M\xC3\xBCller", true, true},
        {"a euro sign and an emoji", "\xE2\x82\xAC \xF0\x9F\x98\x80", true, true},
        {"code page 437 letters", "M\x81ller Jos\x82", false, true},
        {"code page 437 boxes", "\xC9\xCD\xCD\xBB\xBA\xC8\xBC", false, true},
        {"an overlong slash", "\xC0\xAF", false, true},
        {"an overlong three-byte form", "\xE0\x80\xAF", false, true},
        {"a surrogate", "\xED\xA0\x80", false, true},
        {"above 10FFFFh", "\xF4\x90\x80\x80", false, true},
        {"a sequence cut at the end", "ab\xC3", false, true},
    };
    for (const CheckCase& c : cases) {
        Utf8Check whole;
        whole.feed(c.bytes);
        EXPECT_EQ(whole.valid(), c.valid) << c.what;
        EXPECT_EQ(whole.non_ascii(), c.non_ascii) << c.what;
        // Fed a byte at a time, as the file arrives in pieces of any size.
        Utf8Check pieces;
        for (const char b : c.bytes) pieces.feed(std::string_view(&b, 1));
        EXPECT_EQ(pieces.valid(), c.valid) << c.what << " in pieces";
    }
}

TEST(Utf8Text, ConversionBothWays) {
    std::string out;
    EXPECT_EQ(utf8_to_cp437("M\xC3\xBCller \xE2\x95\x94\xE2\x95\x90", out), 0u);
    EXPECT_EQ(out, "M\x81ller \xC9\xCD");
    out.clear();
    // The euro, a CJK character and a stray continuation byte have no code page 437 form.
    EXPECT_EQ(utf8_to_cp437("\xE2\x82\xAC\xE6\x97\xA5\x80x", out), 3u);
    EXPECT_EQ(out, "???x");

    std::string utf8;
    cp437_to_utf8("M\x81ller \xC9\xCD\xBB\x01", utf8);
    EXPECT_EQ(utf8, "M\xC3\xBCller \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\x01");
    std::string back;
    EXPECT_EQ(utf8_to_cp437(utf8, back), 0u);
    EXPECT_EQ(back, "M\x81ller \xC9\xCD\xBB\x01");
}

}  // namespace
