// Bounded string helpers, keyboard stuffing and far-memory copies.
#include "tui/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/machine/bda.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"
#include "tui/screen.h"
#include "tui/toolkit_fixture.h"

namespace {

using StringsTest = ToolkitFixture;

constexpr char kUntouched = '#';

TEST(StringHelpers, CopyBounded) {
    struct Case {
        const char* source;
        int count, size;
        int expect;
        const char* copied;  // null: the destination stays untouched
    };
    constexpr Case kCases[] = {
        {"ABCDEFG", 5, 5, -3, nullptr},  // room for 4 characters only
        {"AB", 4, 5, 2, "AB"},           // the source ends first: its NUL is copied
        {"ABCDEFG", 4, 5, 4, "ABCD"},
        {"ABCDEFG", 0, 1, 0, ""},
        {"", 3, 8, 0, ""},
        {"ABC", -1, 5, -1, nullptr},
        {"ABC", 2, 0, -2, nullptr},
        {"ABC", -1, 0, -1, nullptr},  // count is checked first
    };
    for (const Case& c : kCases) {
        char destination[16];
        std::memset(destination, kUntouched, sizeof destination);
        EXPECT_EQ(copy_bounded(c.source, destination, c.count, c.size), c.expect)
            << c.source << " count " << c.count << " size " << c.size;
        if (c.copied != nullptr) EXPECT_STREQ(destination, c.copied) << c.source;
        else EXPECT_EQ(destination[0], kUntouched) << c.source;
    }
}

TEST(StringHelpers, CopySubstring) {
    struct Case {
        const char* source;
        int start, count, size;
        int expect;
        const char* copied;
    };
    constexpr Case kCases[] = {
        {"ABCDEF", 3, 2, 8, 2, "DE"},
        {"ABCDEF", 7, 2, 8, -3, nullptr},  // start beyond the end
        {"ABCDEF", 6, 2, 8, 0, ""},        // start on the NUL: the empty text
        {"ABCDEF", 4, 5, 8, 2, "EF"},      // the source ends first
        {"ABCDEF", -1, 2, 8, -1, nullptr},
        {"ABCDEF", 1, 2, 0, -2, nullptr},
        {"ABCDEF", 1, -1, 8, -4, nullptr},
        {"ABCDEF", 1, 8, 8, -5, nullptr},  // size - 1 < count
        {"C:\\APPS\\PENROSTR.EXE", 0, 7, 81, 7, "C:\\APPS"},
    };
    for (const Case& c : kCases) {
        char destination[16];
        std::memset(destination, kUntouched, sizeof destination);
        EXPECT_EQ(copy_substring(c.source, destination, c.start, c.count, c.size), c.expect)
            << c.source << " from " << c.start << " count " << c.count;
        if (c.copied != nullptr)
            EXPECT_STREQ(destination, c.copied) << c.source << " from " << c.start;
        else EXPECT_EQ(destination[0], kUntouched) << c.source << " from " << c.start;
    }
}

TEST(StringHelpers, FindSubstring) {
    struct Case {
        const char* pattern;
        const char* text;
        int expect;
    };
    constexpr Case kCases[] = {
        {"AL", "MAAL", 2},  // the scan restarts after a failed partial match
        {"AL", "", -1},         {"", "MAAL", -1},
        {"M", "MAAL", 0},       {"L", "MAAL", 3},
        {"MAAL", "MAAL", 0},    {"MAALX", "MAAL", -1},
        {"AAB", "AAAB", 1},     {"NY", "AL AK AZ NV NY ", 12},
        {"ZZ", "AL AK AZ", -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(find_substring(c.pattern, c.text), c.expect)
            << "\"" << c.pattern << "\" in \"" << c.text << "\"";
}

TEST(StringHelpers, IsEmpty) {
    EXPECT_EQ(is_empty(""), 1);
    EXPECT_EQ(is_empty(" "), 0);
}

TEST_F(StringsTest, StuffedKeysComeBeforeEveryKeyStillWaiting) {
    // Typed ahead: two keys in the ring and, behind a full ring, more in the queue.
    const std::string typed = "xy and more keys than the ring holds";
    for (char c : typed) ASSERT_TRUE(machine::keyboard_type(static_cast<uint8_t>(c), 0x39));
    ASSERT_GT(machine::keyboard_queued(), 0u);
    stuff_keys("word");
    EXPECT_EQ(machine::peek_word(bda::kKbdHead), 0x1E);
    EXPECT_EQ(machine::peek_word(bda::kKbdTail), 0x1E + 8);
    // Only the character bytes are stored: the scan codes already there stay beside them.
    EXPECT_EQ(machine::peek_word(bda::kKbdRing), 0x3900 | 'w');
    std::string read;
    ASSERT_TRUE(run([&] {
        for (size_t i = 0; i < 4 + typed.size(); ++i) {
            int code = 0;
            EXPECT_EQ(read_key(code), 0);
            read.push_back(static_cast<char>(code));
        }
    }));
    EXPECT_EQ(read, "word" + typed);
    EXPECT_TRUE(machine::keyring_empty());
    EXPECT_EQ(machine::keyboard_queued(), 0u);
}

TEST_F(StringsTest, StuffKeysWritesOnlyInsideTheRing) {
    // Surroundings of the ring: the head/tail words before it, the byte after it.
    machine::poke_byte(bda::kKbdRingEnd, 0x5A);
    stuff_keys("ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // longer than the 15 keys the ring holds
    EXPECT_EQ(machine::peek_byte(bda::kKbdRingEnd), 0x5A);
    EXPECT_EQ(machine::peek_word(bda::kKbdTail), 0x1E + 30);
    EXPECT_EQ(machine::keyring_count(), 15);
    std::string read;
    uint16_t key = 0;
    while (machine::keyring_pop(key)) read.push_back(static_cast<char>(key & 0xFF));
    EXPECT_EQ(read, "ABCDEFGHIJKLMNO");

    // An empty text only discards. (A service call first, as the program's key reads are:
    // two keyboard polls in a row would be an idle loop that waits for the next key.)
    machine::keyring_push('q', 0x10);
    is_monochrome();
    stuff_keys("");
    EXPECT_TRUE(machine::keyring_empty());
}

TEST_F(StringsTest, PokeByteAndFarCopies) {
    EXPECT_EQ(poke_byte(0xAB, 0x0010, 0xB800), 0);
    EXPECT_EQ(machine::peek_byte(0xB8010), 0xAB);

    machine::write_block(0x20000, "overlapping", 11);
    copy_far_bytes(11, 0x2000, 0, 0x2000, 2);  // overlapping ranges move as a whole
    char moved[14] = {};
    machine::read_block(0x20000, moved, 13);
    EXPECT_STREQ(moved, "ovoverlapping");
    copy_far_bytes(0, 0x2000, 0, 0x3000, 0);
    EXPECT_EQ(machine::peek_byte(0x30000), 0);
    // A range that runs off the end of memory moves nothing.
    copy_far_bytes(32, 0xFFFF, 0xFFF0, 0x3000, 0);
    EXPECT_EQ(machine::peek_byte(0x30000), 0);
}

}  // namespace
