// Code page 437 as a table of glyphs, and its reverse for typed characters.
#include "platform/host/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace machine {
namespace {

// 16 codes to a line, in code order. Code 0 is painted as a blank; 1-31 and 127 are the
// glyphs the PC's character generator draws for them.
constexpr std::array<char32_t, 256> kGlyphs = {
    U' ', U'☺', U'☻', U'♥', U'♦',  U'♣', U'♠', U'•',
    U'◘', U'○', U'◙', U'♂', U'♀',  U'♪', U'♫', U'☼',  // 00
    U'►', U'◄', U'↕', U'‼', U'¶',  U'§', U'▬', U'↨',
    U'↑', U'↓', U'→', U'←', U'∟',  U'↔', U'▲', U'▼',  // 10
    U' ', U'!', U'"', U'#', U'$',  U'%', U'&', U'\'',
    U'(', U')', U'*', U'+', U',',  U'-', U'.', U'/',  // 20
    U'0', U'1', U'2', U'3', U'4',  U'5', U'6', U'7',
    U'8', U'9', U':', U';', U'<',  U'=', U'>', U'?',  // 30
    U'@', U'A', U'B', U'C', U'D',  U'E', U'F', U'G',
    U'H', U'I', U'J', U'K', U'L',  U'M', U'N', U'O',  // 40
    U'P', U'Q', U'R', U'S', U'T',  U'U', U'V', U'W',
    U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',  // 50
    U'`', U'a', U'b', U'c', U'd',  U'e', U'f', U'g',
    U'h', U'i', U'j', U'k', U'l',  U'm', U'n', U'o',  // 60
    U'p', U'q', U'r', U's', U't',  U'u', U'v', U'w',
    U'x', U'y', U'z', U'{', U'|',  U'}', U'~', U'⌂',  // 70
    U'Ç', U'ü', U'é', U'â', U'ä',  U'à', U'å', U'ç',
    U'ê', U'ë', U'è', U'ï', U'î',  U'ì', U'Ä', U'Å',  // 80
    U'É', U'æ', U'Æ', U'ô', U'ö',  U'ò', U'û', U'ù',
    U'ÿ', U'Ö', U'Ü', U'¢', U'£',  U'¥', U'₧', U'ƒ',  // 90
    U'á', U'í', U'ó', U'ú', U'ñ',  U'Ñ', U'ª', U'º',
    U'¿', U'⌐', U'¬', U'½', U'¼',  U'¡', U'«', U'»',  // A0
    U'░', U'▒', U'▓', U'│', U'┤',  U'╡', U'╢', U'╖',
    U'╕', U'╣', U'║', U'╗', U'╝',  U'╜', U'╛', U'┐',  // B0
    U'└', U'┴', U'┬', U'├', U'─',  U'┼', U'╞', U'╟',
    U'╚', U'╔', U'╩', U'╦', U'╠',  U'═', U'╬', U'╧',  // C0
    U'╨', U'╤', U'╥', U'╙', U'╘',  U'╒', U'╓', U'╫',
    U'╪', U'┘', U'┌', U'█', U'▄',  U'▌', U'▐', U'▀',  // D0
    U'α', U'ß', U'Γ', U'π', U'Σ',  U'σ', U'µ', U'τ',
    U'Φ', U'Θ', U'Ω', U'δ', U'∞',  U'φ', U'ε', U'∩',  // E0
    U'≡', U'±', U'≥', U'≤', U'⌠',  U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ',  U'²', U'■', U'\u00A0',  // F0
};

// Characters a keyboard or an input method may send for a code whose glyph is drawn the same:
// Greek letters for the mathematical signs they stand for, the check mark for the root sign.
constexpr std::pair<char32_t, uint8_t> kTypedAliases[] = {
    {U'β', 0xE1}, {U'Π', 0xE3}, {U'∑', 0xE4}, {U'μ', 0xE6}, {U'Ω', 0xEA},
    {U'ϕ', 0xED}, {U'∅', 0xED}, {U'∈', 0xEE}, {U'✓', 0xFB}, {U'∎', 0xFE},
};

using ReverseMap = std::array<std::pair<char32_t, uint8_t>, 256 - 33 + std::size(kTypedAliases)>;

ReverseMap build_reverse_map() {
    ReverseMap map{};
    size_t n = 0;
    for (int code = 32; code < 256; ++code)
        if (code != 127) map[n++] = {kGlyphs[code], static_cast<uint8_t>(code)};
    for (const auto& alias : kTypedAliases) map[n++] = alias;
    std::sort(map.begin(), map.end());
    return map;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t code) { return kGlyphs[code]; }

int cp437_from_unicode(char32_t character) {
    static const ReverseMap map = build_reverse_map();
    const auto it = std::lower_bound(map.begin(), map.end(), std::make_pair(character, uint8_t{0}));
    return it != map.end() && it->first == character ? it->second : -1;
}

uint8_t cp437_other_case(uint8_t code) {
    if (code >= 'A' && code <= 'Z') return static_cast<uint8_t>(code + ('a' - 'A'));
    if (code >= 'a' && code <= 'z') return static_cast<uint8_t>(code - ('a' - 'A'));
    // Capital and small forms of the letters beyond ASCII that have both.
    constexpr std::pair<uint8_t, uint8_t> kPairs[] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82},
                                                      {0x8E, 0x84}, {0x8F, 0x86}, {0x92, 0x91},
                                                      {0x99, 0x94}, {0xA5, 0xA4}};
    for (const auto& [capital, small] : kPairs) {
        if (code == capital) return small;
        if (code == small) return capital;
    }
    return code;
}

}  // namespace machine
