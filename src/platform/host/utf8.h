// UTF-8, the host's text encoding, one character at a time, and whole texts in code page 437.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace machine {

// The length a lead byte announces (2-4), 1 for ASCII, 0 for a byte that cannot lead.
size_t utf8_length(uint8_t lead);

// Decodes a character of `length` bytes from the `n` bytes at `b`; false when it is malformed
// (overlong, a surrogate, beyond U+10FFFF), with `incomplete` set when a continuation byte is
// missing from the `n` bytes.
bool utf8_decode(const uint8_t* b, size_t n, size_t length, char32_t& out, bool& incomplete);

// Appends the UTF-8 bytes of a character.
void utf8_append(std::string& out, char32_t c);

// Code page 437 text (a field of a record) as UTF-8: every code by its glyph, so the result
// holds no control character.
std::string cp437_text_to_utf8(const char* text, size_t length);

// How UTF-8 text came out in code page 437.
enum class TextConversion {
    Converted,  // `out` holds the code page 437 bytes
    Malformed,  // not UTF-8
    Unmapped,   // a character the code page has no code for, or a control character
};
TextConversion cp437_text_from_utf8(const std::string& text, std::string& out);

// A message for a terminal (standard error) holding text from outside (a command-line argument,
// an environment variable): every control character, C0 (00h-1Fh), DEL and C1 (U+0080-U+009F),
// and every byte that is not part of valid UTF-8, as \xHH, so the text can never move the
// cursor, retitle the window or send the terminal any other command.
std::string terminal_safe(const std::string& text);

}  // namespace machine
