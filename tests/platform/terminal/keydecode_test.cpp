// The key decoder: terminal bytes to PC (character, scan code) words.
#include "platform/terminal/keydecode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace machine {
namespace {

constexpr uint16_t kBeep = 0xFFFF;  // a refused character in the decoded list

// Readable names, so a failure says "Ctrl+Left" rather than 29440.
std::string key_name(uint16_t key) {
    struct Name {
        uint16_t key;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {0x011B, "Esc"},       {0x1C0D, "Enter"},     {0x1C0A, "Ctrl+Enter"},
        {0x0F09, "Tab"},       {0x0F00, "Shift+Tab"}, {0x0E08, "Backspace"},
        {0x4700, "Home"},      {0x4800, "Up"},        {0x4900, "PgUp"},
        {0x4B00, "Left"},      {0x4D00, "Right"},     {0x4F00, "End"},
        {0x5000, "Down"},      {0x5100, "PgDn"},      {0x5200, "Ins"},
        {0x5300, "Del"},       {0x7300, "Ctrl+Left"}, {0x7400, "Ctrl+Right"},
        {0x7500, "Ctrl+End"},  {0x7600, "Ctrl+PgDn"}, {0x7700, "Ctrl+Home"},
        {0x8400, "Ctrl+PgUp"}, {kBeep, "beep"},
    };
    for (const Name& n : kNames)
        if (n.key == key) return n.name;
    const int scan = key >> 8, character = key & 0xFF;
    char text[32];
    if (scan >= 0x3B && scan <= 0x44 && character == 0)
        std::snprintf(text, sizeof text, "F%d", scan - 0x3A);
    else if (character == 0) std::snprintf(text, sizeof text, "ext %d", scan);
    else if (character >= 0x20 && character < 0x7F)
        std::snprintf(text, sizeof text, "'%c'/%d", character, scan);
    else std::snprintf(text, sizeof text, "%d/%d", character, scan);
    return text;
}

std::string names(const std::vector<uint16_t>& keys) {
    std::string out = "[";
    for (size_t i = 0; i < keys.size(); ++i) out += (i ? ", " : "") + key_name(keys[i]);
    return out + "]";
}

std::vector<uint16_t> drain(KeyDecoder& decoder) {
    std::vector<uint16_t> keys;
    DecodedKey key;
    while (decoder.pop(key)) keys.push_back(key.refused ? kBeep : key.key);
    return keys;
}

// Feeds the bytes at once, then lets the escape delay pass.
std::vector<uint16_t> decode_all(std::string_view bytes, KeyDecoderOptions options = {}) {
    KeyDecoder decoder(options);
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
    decoder.expire(10000);
    EXPECT_FALSE(decoder.pending()) << testing::PrintToString(std::string(bytes));
    return drain(decoder);
}

struct Case {
    std::string_view bytes;
    std::vector<uint16_t> expect;
};

void run_cases(const std::vector<Case>& cases, KeyDecoderOptions options = {}) {
    for (const Case& c : cases) {
        const std::vector<uint16_t> got = decode_all(c.bytes, options);
        EXPECT_EQ(names(got), names(c.expect)) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(KeyDecoder, FunctionKeysOfEveryTerminalFamily) {
    run_cases({
        {"\x1bOP", {0x3B00}},      // F1: xterm, tmux, screen
        {"\x1b[11~", {0x3B00}},    // F1: VT220, rxvt, PuTTY
        {"\x1b[[A", {0x3B00}},     // F1: Linux console
        {"\x1b[[E", {0x3F00}},     // F5: Linux console
        {"\x1b[15~", {0x3F00}},    // F5
        {"\x1b[21~", {0x4400}},    // F10
        {"\x1b[1;2P", {0x5400}},   // Shift+F1
        {"\x1bO5P", {0x5E00}},     // Ctrl+F1, SS3 form
        {"\x1b[15;3~", {0x6C00}},  // Alt+F5
        {"\x1b[21;5~", {0x6700}},  // Ctrl+F10
        {"\x1b[25~", {0x5600}},    // Shift+F3: rxvt, Linux console
        {"\x1b[21^", {0x6700}},    // Ctrl+F10: rxvt
        {"\x1b[23~", {}},          // F11: no code on the PC keyboard the program knows
    });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
    run_cases({
        {"\x1b[A", {0x4800}},
        {"\x1bOA", {0x4800}},
        {"\x1b[B", {0x5000}},
        {"\x1b[C", {0x4D00}},
        {"\x1bOD", {0x4B00}},
        {"\x1b[H", {0x4700}},
        {"\x1b[1~", {0x4700}},
        {"\x1b[7~", {0x4700}},
        {"\x1b[F", {0x4F00}},
        {"\x1b[4~", {0x4F00}},
        {"\x1b[8~", {0x4F00}},
        {"\x1b[5~", {0x4900}},
        {"\x1b[6~", {0x5100}},
        {"\x1b[2~", {0x5200}},
        {"\x1b[3~", {0x5300}},
        {"\x1b[1;2A", {0x4800}},  // Shift+Up is Up: the grey keys ignore Shift
        {"\x1b[1;5A", {}},        // Ctrl+Up: the PC has no code for it
        {"\x1b[1;3D", {}},        // Alt+Left: neither
    });
}

TEST(KeyDecoder, ControlWithCursorKeys) {
    run_cases({
        {"\x1b[1;5D", {0x7300}},
        {"\x1b[1;5C", {0x7400}},
        {"\x1b[1;5F", {0x7500}},
        {"\x1b[6;5~", {0x7600}},
        {"\x1b[1;5H", {0x7700}},
        {"\x1b[5;5~", {0x8400}},
        {"\x1b[1;6D", {0x7300}},  // Ctrl+Shift+Left
        {"\x1bOd", {0x7300}},
        {"\x1bOc", {0x7400}},  // rxvt
        {"\x1b[7^", {0x7700}},
        {"\x1b[8^", {0x7500}},
        {"\x1b[5^", {0x8400}},
        {"\x1b[6^", {0x7600}},
    });
}

TEST(KeyDecoder, EnterTabBackspaceAndEsc) {
    run_cases({
        {"\r", {0x1C0D}},
        {"\n", {0x1C0A}},             // Ctrl+J is Ctrl+Enter
        {"\x1b[27;5;13~", {0x1C0A}},  // xterm modifyOtherKeys
        {"\x1b[13;5u", {0x1C0A}},     // fixterms, kitty
        {"\x1b[13;2u", {0x1C0D}},     // Shift+Enter is Enter
        {"\x1bOM", {0x1C0D}},         // keypad Enter
        {"\t", {0x0F09}},
        {"\x1b[Z", {0x0F00}},  // Shift+Tab
        {"\x1b[9;2u", {0x0F00}},
        {"\x7f", {0x0E08}},
        {"\b", {0x0E08}},
        {"\x1b", {0x011B}},  // a lone Esc, after the delay
        {"\x1b\x1b", {0x011B, 0x011B}},
        {"\x1b[27u", {0x011B}},
    });
}

TEST(KeyDecoder, ControlLetters) {
    run_cases({
        {"\x01", {0x1E01}},  // Ctrl+A
        {"\x03", {0x2E03}},  // Ctrl+C: the character 3, as a PC ring holds it
        {"\x0e", {0x310E}},  // Ctrl+N
        {"\x11", {0x1011}},  // Ctrl+Q
        {"\x19", {0x1519}},  // Ctrl+Y
        {"\x1a", {0x2C1A}},  // Ctrl+Z (when the tty does not take it for suspend)
        {std::string_view("\0", 1), {0x0300}},  // Ctrl+@: the PC's NUL key
        {"\x1c", {0x2B1C}},                     // Ctrl+Backslash
        {"\x1b[99;5u", {0x2E03}},               // Ctrl+C in the parametric form
    });
}

TEST(KeyDecoder, AltLettersByEscapePrefixAndMetaBit) {
    run_cases({
        {"\x1bq", {0x1000}},
        {"\x1bp", {0x1900}},
        {"\x1b"
         "a",
         {0x1E00}},
        {"\x1bl", {0x2600}},
        {"\x1bz", {0x2C00}},
        {"\x1bm", {0x3200}},
        {"\x1bX", {0x2D00}},  // Alt+Shift+X is Alt+X
        {"\x1b"
         "1",
         {0x7800}},
        {"\x1bO", {0x1800}},  // ESC O that no sequence follows: Alt+Shift+O
        {"\x1b[97;3u", {0x1E00}},
        {"\x1b\x1b[A", {}},  // Alt+Up (rxvt): no PC code
        {"\x1b\r", {}},      // Alt+Enter: no PC code in the BIOS's standard set
        {"\xe1", {0x1E00}},  // meta bit: a byte that is not UTF-8 is Alt+byte
        {"\xc3", {0x2E00}},
    });
    KeyDecoderOptions eight_bit;
    eight_bit.utf8 = false;
    run_cases({{"\xf8", {0x2D00}}, {"\xe9", {0x1700}}}, eight_bit);
}

TEST(KeyDecoder, TypedCharacters) {
    run_cases({
        {"a", {0x1E61}},
        {"A", {0x1E41}},
        {"1", {0x0231}},
        {"!", {0x0221}},
        {" ", {0x3920}},
        {"~", {0x297E}},
        {"*", {0x092A}},
        {"-", {0x0C2D}},
        {"\xc3\xa9", {0x0082}},         // é
        {"\xc2\xbd", {0x00AB}},         // ½
        {"\xe2\x94\x80", {0x00C4}},     // ─
        {"\xe2\x82\xac", {kBeep}},      // € has no code page 437 code
        {"\xf0\x9f\x98\x80", {kBeep}},  // neither has an emoji
        {"\xe2\x98\xba", {kBeep}},      // ☺ is a glyph of code 1, which only Ctrl+A types
        {"\xef\xa0\x80", {}},           // private use: a terminal's own key, swallowed
        {"ab\xc3\xbc", {0x1E61, 0x3062, 0x0081}},
    });
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    run_cases({
        {"\x1b[99~", {}},
        {"\x1b[99~a", {0x1E61}},
        {"\x1b[200~x\x1b[201~", {0x2D78}},  // bracketed paste markers
        {"\x1b[<0;12;5M", {}},              // a mouse report
        {"\x1b[1;5X", {}},
        {"\x1bOE", {}},                                    // keypad 5 (Begin)
        {"\x1b[?1;2c", {}},                                // a device attributes answer
        {"\x1b[1;5", {}},                                  // broken off, then the delay passed
        {"\x1b[1\x1b[A", {0x4800}},                        // broken off by a new sequence
        {"\x1b[12345678901234567890123456789012345", {}},  // never ends
    });
}

TEST(KeyDecoder, KeypadInApplicationMode) {
    run_cases({{"\x1bOq", {0x0231}}, {"\x1bOp", {0x0B30}}, {"\x1bOk", {0x0D2B}}});
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder;
    decoder.feed(reinterpret_cast<const uint8_t*>("\x1b["), 2, 0);
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.next_deadline(0), 100);
    EXPECT_EQ(decoder.next_deadline(40), 60);
    decoder.expire(99);
    EXPECT_TRUE(drain(decoder).empty());
    decoder.feed(reinterpret_cast<const uint8_t*>("21~"), 3, 50);
    EXPECT_EQ(names(drain(decoder)), names({0x4400}));
    EXPECT_EQ(decoder.next_deadline(60), -1);

    decoder.feed(reinterpret_cast<const uint8_t*>("\xc3"), 1, 200);
    decoder.feed(reinterpret_cast<const uint8_t*>("\xa9"), 1, 210);
    EXPECT_EQ(names(drain(decoder)), names({0x0082}));
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
    KeyDecoderOptions options;
    options.escape_delay_ms = 30;
    KeyDecoder decoder(options);
    decoder.feed(reinterpret_cast<const uint8_t*>("\x1b"), 1, 1000);
    decoder.expire(1029);
    EXPECT_TRUE(drain(decoder).empty());
    decoder.expire(1030);
    EXPECT_EQ(names(drain(decoder)), names({0x011B}));
    // A key typed after the Esc was resolved is a key of its own, not Alt+key.
    decoder.feed(reinterpret_cast<const uint8_t*>("x"), 1, 1100);
    EXPECT_EQ(names(drain(decoder)), names({0x2D78}));
}

TEST(KeyDecoder, TerminalSequencesAddOnlyWithoutClash) {
    KeyDecoder decoder;
    EXPECT_FALSE(decoder.add_sequence("\x1bOP", scan::kF2, 0));  // same bytes as a row
    EXPECT_FALSE(decoder.add_sequence("\x1b[1", scan::kF2, 0));  // a prefix of rows
    EXPECT_FALSE(decoder.add_sequence("\x7f", scan::kF2, 0));    // not a sequence
    EXPECT_TRUE(decoder.add_sequence("\x1b[5z", scan::kF2, 0));
    const auto* bytes = reinterpret_cast<const uint8_t*>("\x1b[5z");
    const DecodeResult r = decoder.decode(bytes, 4);
    EXPECT_EQ(r.match, Match::Complete);
    EXPECT_EQ(r.key, 0x3C00);
}

// Whatever arrives, every byte is used once and nothing is left waiting after the delay.
TEST(KeyDecoder, RandomBytesNeverHangOrOverrun) {
    std::mt19937 random(437);
    const char alphabet[] = "\x1b\x1b\x1b[[O;;0123456789~u^$ABCDPHFZa\x7f\r\n\xc3\xa9\xe2\x94\xf0";
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int length = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) bytes += alphabet[random() % (sizeof alphabet - 1)];
        KeyDecoder decoder;
        for (size_t i = 0; i < bytes.size(); ++i)
            decoder.feed(reinterpret_cast<const uint8_t*>(&bytes[i]), 1, i);
        decoder.expire(100000);
        ASSERT_FALSE(decoder.pending()) << testing::PrintToString(bytes);
        drain(decoder);
    }
}

}  // namespace
}  // namespace machine
