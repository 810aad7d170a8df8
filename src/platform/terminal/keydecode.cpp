// The key decoder's two tables and its engine.
#include "platform/terminal/keydecode.h"

#include <array>
#include <cstring>

#include "platform/host/cp437.h"
#include "platform/host/utf8.h"

namespace machine {
namespace {

// The BIOS words of every PC key, one row per scan code: plain, Shift, Ctrl, Alt. 0 where a
// PC keyboard gives nothing (the BIOS keyboard service drops the extended-only codes).
// The cursor and editing keys are the grey keys: Shift does not turn them into digits.
struct PcRow {
    uint16_t plain, shift, ctrl, alt;
};
constexpr PcRow kPcKeys[] = {
    /* 0x00 */ {0, 0, 0, 0},
    /* 0x01 */ {0x011B, 0x011B, 0x011B, 0},       // Esc
    /* 0x02 */ {0x0231, 0x0221, 0, 0x7800},       // 1 !
    /* 0x03 */ {0x0332, 0x0340, 0x0300, 0x7900},  // 2 @ (Ctrl+2 is the NUL key)
    /* 0x04 */ {0x0433, 0x0423, 0, 0x7A00},       // 3 #
    /* 0x05 */ {0x0534, 0x0524, 0, 0x7B00},       // 4 $
    /* 0x06 */ {0x0635, 0x0625, 0, 0x7C00},       // 5 %
    /* 0x07 */ {0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^
    /* 0x08 */ {0x0837, 0x0826, 0, 0x7E00},       // 7 &
    /* 0x09 */ {0x0938, 0x092A, 0, 0x7F00},       // 8 *
    /* 0x0A */ {0x0A39, 0x0A28, 0, 0x8000},       // 9 (
    /* 0x0B */ {0x0B30, 0x0B29, 0, 0x8100},       // 0 )
    /* 0x0C */ {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
    /* 0x0D */ {0x0D3D, 0x0D2B, 0, 0x8300},       // = +
    /* 0x0E */ {0x0E08, 0x0E08, 0x0E7F, 0},       // Backspace
    /* 0x0F */ {0x0F09, 0x0F00, 0, 0},            // Tab, Shift+Tab
    /* 0x10 */ {0x1071, 0x1051, 0x1011, 0x1000},  // q
    /* 0x11 */ {0x1177, 0x1157, 0x1117, 0x1100},  // w
    /* 0x12 */ {0x1265, 0x1245, 0x1205, 0x1200},  // e
    /* 0x13 */ {0x1372, 0x1352, 0x1312, 0x1300},  // r
    /* 0x14 */ {0x1474, 0x1454, 0x1414, 0x1400},  // t
    /* 0x15 */ {0x1579, 0x1559, 0x1519, 0x1500},  // y
    /* 0x16 */ {0x1675, 0x1655, 0x1615, 0x1600},  // u
    /* 0x17 */ {0x1769, 0x1749, 0x1709, 0x1700},  // i
    /* 0x18 */ {0x186F, 0x184F, 0x180F, 0x1800},  // o
    /* 0x19 */ {0x1970, 0x1950, 0x1910, 0x1900},  // p
    /* 0x1A */ {0x1A5B, 0x1A7B, 0x1A1B, 0},       // [ {
    /* 0x1B */ {0x1B5D, 0x1B7D, 0x1B1D, 0},       // ] }
    /* 0x1C */ {0x1C0D, 0x1C0D, 0x1C0A, 0},       // Enter, Ctrl+Enter
    /* 0x1D */ {0, 0, 0, 0},                      // Ctrl
    /* 0x1E */ {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // a
    /* 0x1F */ {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // s
    /* 0x20 */ {0x2064, 0x2044, 0x2004, 0x2000},  // d
    /* 0x21 */ {0x2166, 0x2146, 0x2106, 0x2100},  // f
    /* 0x22 */ {0x2267, 0x2247, 0x2207, 0x2200},  // g
    /* 0x23 */ {0x2368, 0x2348, 0x2308, 0x2300},  // h
    /* 0x24 */ {0x246A, 0x244A, 0x240A, 0x2400},  // j
    /* 0x25 */ {0x256B, 0x254B, 0x250B, 0x2500},  // k
    /* 0x26 */ {0x266C, 0x264C, 0x260C, 0x2600},  // l
    /* 0x27 */ {0x273B, 0x273A, 0, 0},            // ; :
    /* 0x28 */ {0x2827, 0x2822, 0, 0},            // ' "
    /* 0x29 */ {0x2960, 0x297E, 0, 0},            // ` ~
    /* 0x2A */ {0, 0, 0, 0},                      // left Shift
    /* 0x2B */ {0x2B5C, 0x2B7C, 0x2B1C, 0},       // \ |
    /* 0x2C */ {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // z
    /* 0x2D */ {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // x
    /* 0x2E */ {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // c
    /* 0x2F */ {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // v
    /* 0x30 */ {0x3062, 0x3042, 0x3002, 0x3000},  // b
    /* 0x31 */ {0x316E, 0x314E, 0x310E, 0x3100},  // n
    /* 0x32 */ {0x326D, 0x324D, 0x320D, 0x3200},  // m
    /* 0x33 */ {0x332C, 0x333C, 0, 0},            // , <
    /* 0x34 */ {0x342E, 0x343E, 0, 0},            // . >
    /* 0x35 */ {0x352F, 0x353F, 0, 0},            // / ?
    /* 0x36 */ {0, 0, 0, 0},                      // right Shift
    /* 0x37 */ {0x372A, 0x372A, 0x7200, 0},       // keypad *
    /* 0x38 */ {0, 0, 0, 0},                      // Alt
    /* 0x39 */ {0x3920, 0x3920, 0x3920, 0x3920},  // Space
    /* 0x3A */ {0, 0, 0, 0},                      // Caps Lock
    /* 0x3B */ {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    /* 0x3C */ {0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    /* 0x3D */ {0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    /* 0x3E */ {0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    /* 0x3F */ {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    /* 0x40 */ {0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    /* 0x41 */ {0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    /* 0x42 */ {0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    /* 0x43 */ {0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    /* 0x44 */ {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    /* 0x45 */ {0, 0, 0, 0},                      // Num Lock
    /* 0x46 */ {0, 0, 0, 0},                      // Scroll Lock
    /* 0x47 */ {0x4700, 0x4700, 0x7700, 0},       // Home
    /* 0x48 */ {0x4800, 0x4800, 0, 0},            // Up
    /* 0x49 */ {0x4900, 0x4900, 0x8400, 0},       // PgUp
    /* 0x4A */ {0x4A2D, 0x4A2D, 0, 0},            // keypad -
    /* 0x4B */ {0x4B00, 0x4B00, 0x7300, 0},       // Left
    /* 0x4C */ {0, 0x4C35, 0, 0},                 // keypad 5
    /* 0x4D */ {0x4D00, 0x4D00, 0x7400, 0},       // Right
    /* 0x4E */ {0x4E2B, 0x4E2B, 0, 0},            // keypad +
    /* 0x4F */ {0x4F00, 0x4F00, 0x7500, 0},       // End
    /* 0x50 */ {0x5000, 0x5000, 0, 0},            // Down
    /* 0x51 */ {0x5100, 0x5100, 0x7600, 0},       // PgDn
    /* 0x52 */ {0x5200, 0x5200, 0, 0},            // Ins
    /* 0x53 */ {0x5300, 0x5300, 0, 0},            // Del
    /* 0x54 */ {0, 0, 0, 0},                      // SysRq
    /* 0x55 */ {0, 0, 0, 0},
    /* 0x56 */ {0, 0, 0, 0},
    /* 0x57 */ {0, 0, 0, 0},  // F11: extended keyboards only
    /* 0x58 */ {0, 0, 0, 0},  // F12: extended keyboards only
};
static_assert(std::size(kPcKeys) == 0x59, "one row per scan code 00h-58h");

// Where a character is typed: its key's scan code and whether Shift is held.
struct Typed {
    uint8_t scan_code = 0;
    bool shift = false;
};

// For ASCII 0-127: the key of each printable character (main keyboard, not the keypad) and
// the key whose Ctrl column gives each control character.
struct CharacterKeys {
    std::array<Typed, 128> keys{};
    CharacterKeys() {
        for (uint8_t s = 0x01; s <= 0x39; ++s) {
            const uint8_t columns[2] = {static_cast<uint8_t>(kPcKeys[s].plain & 0xFF),
                                        static_cast<uint8_t>(kPcKeys[s].shift & 0xFF)};
            for (int shift = 0; shift < 2; ++shift) {
                const uint8_t c = columns[shift];
                if (c >= 0x20 && c < 0x7F && keys[c].scan_code == 0) keys[c] = {s, shift == 1};
            }
            const uint8_t control = kPcKeys[s].ctrl & 0xFF;
            if (kPcKeys[s].ctrl != 0 && control < 0x20 && keys[control].scan_code == 0)
                keys[control] = {s, false};
        }
        keys[0x00] = {0x03, false};  // Ctrl+@, Ctrl+Space: the NUL key
    }
};

const CharacterKeys& character_keys() {
    static const CharacterKeys table;
    return table;
}

// The byte sequences of the terminal families. '_' stands for xterm's modifier digit 2-8 and
// is expanded at start-up into one row per digit.
struct SequenceRow {
    const char* bytes;
    uint8_t scan_code;
    uint8_t modifiers;
    char character;
};
constexpr SequenceRow kSequences[] = {
    // Cursor and editing keys: xterm in normal and application mode, tmux and screen
    // (VT220 style), rxvt, the Linux console.
    {"\x1b[A", scan::kUp, 0, 0},
    {"\x1bOA", scan::kUp, 0, 0},
    {"\x1b[B", scan::kDown, 0, 0},
    {"\x1bOB", scan::kDown, 0, 0},
    {"\x1b[C", scan::kRight, 0, 0},
    {"\x1bOC", scan::kRight, 0, 0},
    {"\x1b[D", scan::kLeft, 0, 0},
    {"\x1bOD", scan::kLeft, 0, 0},
    {"\x1b[H", scan::kHome, 0, 0},
    {"\x1bOH", scan::kHome, 0, 0},
    {"\x1b[1~", scan::kHome, 0, 0},
    {"\x1b[7~", scan::kHome, 0, 0},
    {"\x1b[F", scan::kEnd, 0, 0},
    {"\x1bOF", scan::kEnd, 0, 0},
    {"\x1b[4~", scan::kEnd, 0, 0},
    {"\x1b[8~", scan::kEnd, 0, 0},
    {"\x1b[2~", scan::kIns, 0, 0},
    {"\x1b[3~", scan::kDel, 0, 0},
    {"\x1b[5~", scan::kPgUp, 0, 0},
    {"\x1b[6~", scan::kPgDn, 0, 0},
    // xterm (and tmux, which speaks it) with modifiers: Ctrl+Left is ESC [ 1 ; 5 D.
    {"\x1b[1;_A", scan::kUp, 0, 0},
    {"\x1b[1;_B", scan::kDown, 0, 0},
    {"\x1b[1;_C", scan::kRight, 0, 0},
    {"\x1b[1;_D", scan::kLeft, 0, 0},
    {"\x1b[1;_H", scan::kHome, 0, 0},
    {"\x1b[1;_F", scan::kEnd, 0, 0},
    {"\x1b[2;_~", scan::kIns, 0, 0},
    {"\x1b[3;_~", scan::kDel, 0, 0},
    {"\x1b[5;_~", scan::kPgUp, 0, 0},
    {"\x1b[6;_~", scan::kPgDn, 0, 0},
    // rxvt: Ctrl with '^' or SS3 and a lower-case letter, Shift with '$' or a lower-case letter.
    {"\x1bOa", scan::kUp, kModCtrl, 0},
    {"\x1bOb", scan::kDown, kModCtrl, 0},
    {"\x1bOc", scan::kRight, kModCtrl, 0},
    {"\x1bOd", scan::kLeft, kModCtrl, 0},
    {"\x1b[a", scan::kUp, kModShift, 0},
    {"\x1b[b", scan::kDown, kModShift, 0},
    {"\x1b[c", scan::kRight, kModShift, 0},
    {"\x1b[d", scan::kLeft, kModShift, 0},
    {"\x1b[7^", scan::kHome, kModCtrl, 0},
    {"\x1b[8^", scan::kEnd, kModCtrl, 0},
    {"\x1b[5^", scan::kPgUp, kModCtrl, 0},
    {"\x1b[6^", scan::kPgDn, kModCtrl, 0},
    {"\x1b[2^", scan::kIns, kModCtrl, 0},
    {"\x1b[3^", scan::kDel, kModCtrl, 0},
    {"\x1b[7$", scan::kHome, kModShift, 0},
    {"\x1b[8$", scan::kEnd, kModShift, 0},
    {"\x1b[5$", scan::kPgUp, kModShift, 0},
    {"\x1b[6$", scan::kPgDn, kModShift, 0},
    {"\x1b[2$", scan::kIns, kModShift, 0},
    {"\x1b[3$", scan::kDel, kModShift, 0},
    // Shift+Tab (terminfo kcbt).
    {"\x1b[Z", scan::kTab, kModShift, 0},
    // F1-F4 as xterm/tmux/screen send them (terminfo kf1-kf4), VT220/rxvt/PuTTY style,
    // and F1-F5 of the Linux console.
    {"\x1bOP", scan::kF1, 0, 0},
    {"\x1bOQ", scan::kF2, 0, 0},
    {"\x1bOR", scan::kF3, 0, 0},
    {"\x1bOS", scan::kF4, 0, 0},
    {"\x1b[11~", scan::kF1, 0, 0},
    {"\x1b[12~", scan::kF2, 0, 0},
    {"\x1b[13~", scan::kF3, 0, 0},
    {"\x1b[14~", scan::kF4, 0, 0},
    {"\x1b[[A", scan::kF1, 0, 0},
    {"\x1b[[B", scan::kF2, 0, 0},
    {"\x1b[[C", scan::kF3, 0, 0},
    {"\x1b[[D", scan::kF4, 0, 0},
    {"\x1b[[E", scan::kF5, 0, 0},
    // F5-F12, everybody.
    {"\x1b[15~", scan::kF5, 0, 0},
    {"\x1b[17~", scan::kF6, 0, 0},
    {"\x1b[18~", scan::kF7, 0, 0},
    {"\x1b[19~", scan::kF8, 0, 0},
    {"\x1b[20~", scan::kF9, 0, 0},
    {"\x1b[21~", scan::kF10, 0, 0},
    {"\x1b[23~", scan::kF11, 0, 0},
    {"\x1b[24~", scan::kF12, 0, 0},
    // Modified function keys: xterm, and the SS3 form of older xterms and Konsole.
    {"\x1b[1;_P", scan::kF1, 0, 0},
    {"\x1b[1;_Q", scan::kF2, 0, 0},
    {"\x1b[1;_R", scan::kF3, 0, 0},
    {"\x1b[1;_S", scan::kF4, 0, 0},
    {"\x1bO_P", scan::kF1, 0, 0},
    {"\x1bO_Q", scan::kF2, 0, 0},
    {"\x1bO_R", scan::kF3, 0, 0},
    {"\x1bO_S", scan::kF4, 0, 0},
    {"\x1b[15;_~", scan::kF5, 0, 0},
    {"\x1b[17;_~", scan::kF6, 0, 0},
    {"\x1b[18;_~", scan::kF7, 0, 0},
    {"\x1b[19;_~", scan::kF8, 0, 0},
    {"\x1b[20;_~", scan::kF9, 0, 0},
    {"\x1b[21;_~", scan::kF10, 0, 0},
    {"\x1b[23;_~", scan::kF11, 0, 0},
    {"\x1b[24;_~", scan::kF12, 0, 0},
    // rxvt and the Linux console: Shift+F3-F10 follow F12 (Shift+F1 and F2 would be F11, F12);
    // rxvt's Ctrl+F1-F10 end in '^'.
    {"\x1b[25~", scan::kF3, kModShift, 0},
    {"\x1b[26~", scan::kF4, kModShift, 0},
    {"\x1b[28~", scan::kF5, kModShift, 0},
    {"\x1b[29~", scan::kF6, kModShift, 0},
    {"\x1b[31~", scan::kF7, kModShift, 0},
    {"\x1b[32~", scan::kF8, kModShift, 0},
    {"\x1b[33~", scan::kF9, kModShift, 0},
    {"\x1b[34~", scan::kF10, kModShift, 0},
    {"\x1b[11^", scan::kF1, kModCtrl, 0},
    {"\x1b[12^", scan::kF2, kModCtrl, 0},
    {"\x1b[13^", scan::kF3, kModCtrl, 0},
    {"\x1b[14^", scan::kF4, kModCtrl, 0},
    {"\x1b[15^", scan::kF5, kModCtrl, 0},
    {"\x1b[17^", scan::kF6, kModCtrl, 0},
    {"\x1b[18^", scan::kF7, kModCtrl, 0},
    {"\x1b[19^", scan::kF8, kModCtrl, 0},
    {"\x1b[20^", scan::kF9, kModCtrl, 0},
    {"\x1b[21^", scan::kF10, kModCtrl, 0},
    // The keypad in application mode types its characters; its Enter is Enter.
    {"\x1bOM", scan::kEnter, 0, 0},
    {"\x1bOp", 0, 0, '0'},
    {"\x1bOq", 0, 0, '1'},
    {"\x1bOr", 0, 0, '2'},
    {"\x1bOs", 0, 0, '3'},
    {"\x1bOt", 0, 0, '4'},
    {"\x1bOu", 0, 0, '5'},
    {"\x1bOv", 0, 0, '6'},
    {"\x1bOw", 0, 0, '7'},
    {"\x1bOx", 0, 0, '8'},
    {"\x1bOy", 0, 0, '9'},
    {"\x1bOn", 0, 0, '.'},
    {"\x1bOj", 0, 0, '*'},
    {"\x1bOk", 0, 0, '+'},
    {"\x1bOm", 0, 0, '-'},
    {"\x1bOo", 0, 0, '/'},
    {"\x1bOX", 0, 0, '='},
};

// Longest escape sequence waited for; anything longer that has not ended is swallowed.
constexpr size_t kMaxSequence = 32;

bool starts_with(const std::string& row, const uint8_t* b, size_t n) {
    return n <= row.size() && std::memcmp(row.data(), b, n) == 0;
}

DecodeResult complete(size_t length, uint16_t key) {
    DecodeResult r;
    r.match = Match::Complete;
    r.length = length;
    r.key = key;
    return r;
}

DecodeResult unknown(size_t length) {
    DecodeResult r;
    r.match = Match::Unknown;
    r.length = length;
    return r;
}

DecodeResult partial() { return DecodeResult{}; }

DecodeResult with_prefix(DecodeResult r, size_t extra) {
    if (r.match != Match::Partial) r.length += extra;
    return r;
}

// A printable ASCII character or a control character with modifiers, as its PC key.
uint16_t ascii_key(uint8_t c, uint8_t modifiers) {
    const Typed typed = character_keys().keys[c & 0x7F];
    if (typed.scan_code == 0) return 0;
    if (c < 0x20 && c != 0x1B) modifiers |= kModCtrl;
    if (typed.shift) modifiers |= kModShift;
    return pc_key(typed.scan_code, modifiers);
}

// A typed Unicode character: its code page 437 code, or refused.
DecodeResult typed_character(char32_t c, size_t length, uint8_t modifiers) {
    if (c < 0x80) return complete(length, ascii_key(static_cast<uint8_t>(c), modifiers));
    // Unicode's private use area is where some terminals put keys of their own.
    if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return unknown(length);
    const int code = cp437_from_unicode(c);
    if (code < 0) {
        DecodeResult r = unknown(length);
        r.refused = true;
        return r;
    }
    // Alt with a character of the upper half has no PC code.
    return complete(length, (modifiers & kModAlt) ? 0 : static_cast<uint16_t>(code));
}

}  // namespace

uint16_t pc_key(uint8_t scan_code, uint8_t modifiers) {
    if (scan_code >= std::size(kPcKeys)) return 0;
    const PcRow& row = kPcKeys[scan_code];
    if (modifiers & kModAlt) return row.alt;
    if (modifiers & kModCtrl) return row.ctrl;
    if (modifiers & kModShift) return row.shift;
    return row.plain;
}

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(options) {
    for (const SequenceRow& row : kSequences) {
        const std::string bytes = row.bytes;
        const size_t digit = bytes.find('_');
        if (digit == std::string::npos) {
            rows_.push_back({bytes, row.scan_code, row.modifiers, row.character});
            continue;
        }
        for (char m = '2'; m <= '8'; ++m) {
            std::string expanded = bytes;
            expanded[digit] = m;
            rows_.push_back({expanded, row.scan_code,
                             static_cast<uint8_t>(row.modifiers | (m - '1')), row.character});
        }
    }
}

bool KeyDecoder::add_sequence(std::string_view bytes, uint8_t scan_code, uint8_t modifiers) {
    if (bytes.size() < 2 || bytes.size() > kMaxSequence || bytes[0] != '\x1b') return false;
    for (const Row& row : rows_) {
        const size_t common = std::min(row.bytes.size(), bytes.size());
        if (row.bytes.compare(0, common, bytes.substr(0, common)) == 0) return false;
    }
    rows_.push_back({std::string(bytes), scan_code, modifiers, 0});
    return true;
}

DecodeResult KeyDecoder::decode(const uint8_t* bytes, size_t count) const {
    if (count == 0) return partial();
    if (bytes[0] == 0x1B) return decode_escape(bytes, count, 0);
    return decode_single(bytes, count, 0);
}

DecodeResult KeyDecoder::decode_escape(const uint8_t* b, size_t n, uint8_t modifiers) const {
    if (n == 1) return partial();
    // ESC before a key is Alt: ESC ESC [ A is Alt+Up on rxvt, ESC x is Alt+x everywhere.
    if (b[1] == 0x1B) return with_prefix(decode_escape(b + 1, n - 1, modifiers | kModAlt), 1);
    if (b[1] != '[' && b[1] != 'O')
        return with_prefix(decode_single(b + 1, n - 1, modifiers | kModAlt), 1);

    size_t longest_prefix = 0;
    bool is_prefix = false;
    for (const Row& row : rows_) {
        if (row.bytes.size() <= n && std::memcmp(row.bytes.data(), b, row.bytes.size()) == 0) {
            if (row.character) {
                const uint8_t c = static_cast<uint8_t>(row.character);
                return with_prefix(decode_single(&c, 1, modifiers), row.bytes.size() - 1);
            }
            return complete(row.bytes.size(), pc_key(row.scan_code, row.modifiers | modifiers));
        }
        if (starts_with(row.bytes, b, n)) is_prefix = true;
        size_t common = 0;
        while (common < n && common < row.bytes.size() && row.bytes[common] == char(b[common]))
            ++common;
        longest_prefix = std::max(longest_prefix, common);
    }
    if (is_prefix) return partial();

    if (b[1] == 'O') return unknown(std::min(n, std::max<size_t>(3, longest_prefix + 1)));

    // A control sequence: parameter and intermediate bytes up to a final byte. rxvt ends
    // some keys in '$', an intermediate by the standard; it counts as final here.
    for (size_t i = 2; i < n; ++i) {
        const uint8_t c = b[i];
        if ((c >= 0x40 && c <= 0x7E) || c == '$') return decode_csi_parameters(b, i + 1, modifiers);
        if (c < 0x20 || c > 0x7E) return unknown(i);  // broken off: the new byte starts afresh
    }
    return n >= kMaxSequence ? unknown(n) : partial();
}

// The parametric control sequences of keys with modifiers that no table can list:
// xterm's modifyOtherKeys form ESC [ 27 ; m ; code ~ and the form ESC [ code ; m u of
// fixterms and kitty (whose ':' sub-parameters are ignored). Ctrl+Enter arrives as
// ESC [ 27 ; 5 ; 13 ~ or ESC [ 13 ; 5 u.
DecodeResult KeyDecoder::decode_csi_parameters(const uint8_t* b, size_t length,
                                               uint8_t modifiers) const {
    const uint8_t final_byte = b[length - 1];
    if (final_byte != 'u' && final_byte != '~') return unknown(length);
    long params[3] = {0, 0, 0};
    size_t count = 0;
    bool in_sub = false;
    for (size_t i = 2; i + 1 < length; ++i) {
        const uint8_t c = b[i];
        if (c >= '0' && c <= '9') {
            if (in_sub) continue;
            if (count == 0) count = 1;
            long& p = params[count - 1];
            p = p * 10 + (c - '0');
            if (p > 0x10FFFF) return unknown(length);
        } else if (c == ';') {
            if (count == 0) count = 1;
            if (++count > 3) return unknown(length);
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else {
            return unknown(length);
        }
    }
    long code = 0, modifier = 1;
    if (final_byte == 'u' && count >= 1 && count <= 2) {
        code = params[0];
        if (count == 2) modifier = params[1];
    } else if (final_byte == '~' && count == 3 && params[0] == 27) {
        modifier = params[1];
        code = params[2];
    } else {
        return unknown(length);
    }
    if (modifier < 1 || code <= 0) return unknown(length);
    // Bits beyond Shift, Alt and Ctrl (Meta, Super, the lock keys) are ignored.
    const uint8_t mods = static_cast<uint8_t>(modifiers | ((modifier - 1) & 0x07));
    if (code < 0x80) {
        const uint8_t c = static_cast<uint8_t>(code);
        return with_prefix(decode_single(&c, 1, mods), length - 1);
    }
    DecodeResult r = typed_character(static_cast<char32_t>(code), length, mods);
    if (r.refused) r.refused = false;  // a key the PC lacks, not a typed character
    return r;
}

DecodeResult KeyDecoder::decode_single(const uint8_t* b, size_t n, uint8_t modifiers) const {
    if (n == 0) return partial();
    const uint8_t c = b[0];
    switch (c) {
        case '\r': return complete(1, pc_key(scan::kEnter, modifiers));
        case '\n':
            return complete(
                1, pc_key(scan::kEnter, modifiers | kModCtrl));  // ^J is Ctrl+Enter here, not Enter
        case '\t': return complete(1, pc_key(scan::kTab, modifiers));
        case 0x08:  // ^H and DEL are both Backspace,
        case 0x7F:
            return complete(1, pc_key(scan::kBackspace, modifiers));  // whichever the tty names
        case 0x1B: return complete(1, pc_key(scan::kEsc, modifiers));
        default: break;
    }
    if (c < 0x80) return complete(1, ascii_key(c, modifiers));
    if (options_.utf8) {
        const size_t length = utf8_length(c);
        char32_t character = 0;
        bool incomplete = false;
        if (length && utf8_decode(b, n, length, character, incomplete))
            return typed_character(character, length, modifiers);
        if (incomplete) return partial();
    }
    // Meta: the eighth bit is Alt (or a byte that is not UTF-8, taken the same way).
    const uint8_t low = c & 0x7F;
    return decode_single(&low, 1, modifiers | kModAlt);
}

void KeyDecoder::feed(const uint8_t* bytes, size_t count, uint64_t now_ms) {
    if (count == 0) return;
    if (pending_.empty()) pending_since_ = now_ms;
    pending_.append(reinterpret_cast<const char*>(bytes), count);
    run(now_ms, false);
}

void KeyDecoder::expire(uint64_t now_ms) {
    if (!pending_.empty() && now_ms >= pending_since_ + options_.escape_delay_ms) run(now_ms, true);
}

int64_t KeyDecoder::next_deadline(uint64_t now_ms) const {
    if (pending_.empty()) return -1;
    const uint64_t due = pending_since_ + options_.escape_delay_ms;
    return due > now_ms ? static_cast<int64_t>(due - now_ms) : 0;
}

bool KeyDecoder::pop(DecodedKey& key) {
    if (out_.empty()) return false;
    key = out_.front();
    out_.pop_front();
    return true;
}

void KeyDecoder::emit(const DecodeResult& result) {
    if (result.refused) out_.push_back({0, true});
    else if (result.match == Match::Complete && result.key != 0)
        out_.push_back({result.key, false});
}

void KeyDecoder::run(uint64_t now_ms, bool expired) {
    while (!pending_.empty()) {
        const auto* b = reinterpret_cast<const uint8_t*>(pending_.data());
        const DecodeResult r = decode(b, pending_.size());
        if (r.match == Match::Partial) {
            if (!expired) return;
            resolve_expired();
            continue;
        }
        emit(r);
        pending_.erase(0, r.length);
        pending_since_ = now_ms;  // what is left arrived with the latest bytes
    }
}

// An incomplete sequence whose delay has passed: its first bytes count as keys. Consumes at
// least one byte.
void KeyDecoder::resolve_expired() {
    const auto* b = reinterpret_cast<const uint8_t*>(pending_.data());
    const size_t n = pending_.size();
    size_t used = n;
    if (b[0] == 0x1B) {
        if (n == 1 || b[1] == 0x1B) {
            // A lone Esc, or the first of two: Esc Esc typed quickly is two Escs.
            emit(complete(1, pc_key(scan::kEsc, 0)));
            used = 1;
        } else if (n == 2 && b[1] < 0x80) {
            emit(decode_single(b + 1, 1, kModAlt));  // ESC O alone is Alt+Shift+O
            used = 2;
        }
        // Anything longer is a sequence broken off: swallowed.
    } else if (b[0] >= 0x80) {
        const uint8_t low = b[0] & 0x7F;  // a lead byte whose character never came: Meta
        emit(decode_single(&low, 1, kModAlt));
        used = 1;
    }
    pending_.erase(0, used);
}

}  // namespace machine
