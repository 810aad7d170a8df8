// Code page 437, the PC's character set, and Unicode.
//
// Invariants:
//  1. Every one of the 256 codes has a printable glyph: the control codes 1-31 and 127 are
//     shown as the PC shows them (smileys, arrows, the house), code 0 as a blank. No code maps
//     to a control character, so video memory can never drive the terminal.
//  2. Typed characters go the other way: a Unicode character with a code of its own in
//     32-126 or 128-255 becomes that code; nothing maps to 0-31 or 127, which only keys give.
#pragma once
#include <cstdint>

namespace machine {

// The glyph of a code as a Unicode code point.
char32_t cp437_to_unicode(uint8_t code);

// The code of a typed Unicode character, or -1 when code page 437 has no code for it.
int cp437_from_unicode(char32_t character);

// The same letter in the other case: A-Z and a-z, and the eight letters code page 437 has in
// both cases (Ç ç, Ü ü, É é, Ä ä, Å å, Æ æ, Ö ö, Ñ ñ); any other code is itself.
uint8_t cp437_other_case(uint8_t code);

}  // namespace machine
