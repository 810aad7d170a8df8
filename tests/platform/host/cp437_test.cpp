// Code page 437 glyphs and the reverse map for typed characters; messages made safe for a terminal.
#include "platform/host/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/host/utf8.h"

namespace machine {
namespace {

TEST(Cp437, EveryCodeIsAPrintableGlyph) {
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(code));
        EXPECT_GE(glyph, U' ') << code;
        EXPECT_NE(glyph, U'\x7f') << code;
        EXPECT_FALSE(glyph >= 0x80 && glyph <= 0x9F) << code;  // C1 controls
    }
    EXPECT_EQ(cp437_to_unicode(0), U' ');
}

TEST(Cp437, GlyphsAreDistinctApartFromCodeZero) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code)
        EXPECT_TRUE(seen.insert(cp437_to_unicode(static_cast<uint8_t>(code))).second) << code;
}

TEST(Cp437, KnownGlyphs) {
    struct Case {
        uint8_t code;
        char32_t glyph;
    };
    constexpr Case kCases[] = {
        {0x01, U'☺'}, {0x0F, U'☼'},      {0x10, U'►'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'},
        {0x1B, U'←'}, {0x1F, U'▼'},      {0x41, U'A'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'},
        {0xB0, U'░'}, {0xB3, U'│'},      {0xBA, U'║'}, {0xBB, U'╗'}, {0xC4, U'─'}, {0xC9, U'╔'},
        {0xCD, U'═'}, {0xDA, U'┌'},      {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFB, U'√'},
        {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : kCases) EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437, TypedCharactersFindTheirCode) {
    for (int code = 32; code < 256; ++code) {
        const char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(code));
        EXPECT_EQ(cp437_from_unicode(glyph), code == 127 ? -1 : code) << code;
    }
    // The glyphs of the control codes are not typed as control codes.
    for (int code = 1; code < 32; ++code)
        EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(static_cast<uint8_t>(code))), -1) << code;
    EXPECT_EQ(cp437_from_unicode(U'β'), 0xE1);
    EXPECT_EQ(cp437_from_unicode(U'✓'), 0xFB);
    EXPECT_EQ(cp437_from_unicode(U'€'), -1);
    EXPECT_EQ(cp437_from_unicode(0x10FFFF), -1);
}

TEST(Cp437, LettersOfBothCasesFindTheirPartner) {
    // Checked against Unicode's own case of the glyphs: every code whose glyph's other case is
    // in code page 437 too has it as its partner, and no other code has one.
    const auto other = [](char32_t c) -> char32_t {
        if (c >= U'A' && c <= U'Z') return c + 32;
        if (c >= U'a' && c <= U'z') return c - 32;
        switch (c) {
            case U'Ç': return U'ç';
            case U'ç': return U'Ç';
            case U'ü': return U'Ü';
            case U'Ü': return U'ü';
            case U'é': return U'É';
            case U'É': return U'é';
            case U'ä': return U'Ä';
            case U'Ä': return U'ä';
            case U'å': return U'Å';
            case U'Å': return U'å';
            case U'æ': return U'Æ';
            case U'Æ': return U'æ';
            case U'ö': return U'Ö';
            case U'Ö': return U'ö';
            case U'ñ': return U'Ñ';
            case U'Ñ': return U'ñ';
            default: return c;
        }
    };
    int pairs = 0;
    for (int code = 0; code < 256; ++code) {
        const uint8_t partner = cp437_other_case(static_cast<uint8_t>(code));
        EXPECT_EQ(cp437_to_unicode(partner), other(cp437_to_unicode(static_cast<uint8_t>(code))))
            << code;
        EXPECT_EQ(cp437_other_case(partner), code) << code;
        pairs += partner != code;
    }
    EXPECT_EQ(pairs, 2 * (26 + 8));
    EXPECT_EQ(cp437_other_case(0xE1), 0xE1);  // ß has no capital here
}

}  // namespace
}  // namespace machine

// A message for standard error: control characters (C0, DEL, C1) and bytes that are not UTF-8
// become \xHH; letters beyond ASCII stay.
TEST(TerminalSafe, ControlCharactersAndBrokenBytesAreEscaped) {
    const struct {
        std::string text, safe;
    } cases[] = {
        {"plain", "plain"},
        {"M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},
        {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},
        {"a\nb\r\x7F", "a\\x0Ab\\x0D\\x7F"},
        {"\xC2\x9B"
         "2J",
         "\\xC2\\x9B2J"},  // C1 CSI as a character
        {"\x9B"
         "2J\xFF",
         "\\x9B2J\\xFF"},            // as a lone byte, and a byte UTF-8 never has
        {"\xE2\x82", "\\xE2\\x82"},  // a character cut short
    };
    for (const auto& c : cases) EXPECT_EQ(machine::terminal_safe(c.text), c.safe) << c.text;
}
