// The key decoder: bytes from a terminal in, PC keystrokes (character, scan code) out.
//
// Two tables drive it. The first says which byte sequences the terminal families send for
// which PC key (by its scan code) with which modifiers; the second gives, for each PC scan
// code, the word a PC BIOS stores for the key plain, with Shift, with Ctrl and with Alt.
// Characters take the row of the key that types them on a US keyboard.
//
// Invariants:
//  1. The decoder reads no clock: the caller passes the time bytes arrived and the time now.
//     A sequence that is still incomplete waits for the escape delay, then its bytes count
//     as keys (a lone ESC is the Esc key, ESC and one character Alt+character).
//  2. Every byte fed is used exactly once: it becomes part of a key, a refused character
//     (the caller beeps), or a swallowed sequence. An escape sequence the tables do not
//     know is swallowed whole, never typed as text.
//  3. A key a PC BIOS has no code for (Alt+Enter, Ctrl+Up) is swallowed as well.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

// Modifiers, numbered as xterm's modifier parameter minus one.
constexpr uint8_t kModShift = 1;
constexpr uint8_t kModAlt = 2;
constexpr uint8_t kModCtrl = 4;

// PC scan codes of the keys the decoder's tables name.
namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C;
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40,
                  kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F,
                  kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
constexpr uint8_t kF11 = 0x57, kF12 = 0x58;
}  // namespace scan

// The word (scan code high, character low) a PC BIOS stores for a key with modifiers, the
// Alt column taking precedence over Ctrl and Ctrl over Shift as on a PC; 0 when the PC has no
// code for the combination.
uint16_t pc_key(uint8_t scan_code, uint8_t modifiers);

enum class Match {
    Complete,  // `length` bytes make one key (or a key with no PC code, then `key` is 0)
    Partial,   // the bytes so far begin a key; more may come
    Unknown,   // `length` bytes are a sequence nobody knows: swallow them
};

struct DecodeResult {
    Match match = Match::Partial;
    size_t length = 0;
    uint16_t key = 0;      // the PC word; 0 for none
    bool refused = false;  // a typed character code page 437 cannot hold
};

// What the stream gives the caller: a key for the BIOS ring, or a refused character to beep at.
struct DecodedKey {
    uint16_t key = 0;
    bool refused = false;
};

struct KeyDecoderOptions {
    bool utf8 = true;           // the terminal sends UTF-8; otherwise bytes 80h-FFh are Meta
    int escape_delay_ms = 100;  // how long an incomplete sequence waits for the rest
};

class KeyDecoder {
public:
    explicit KeyDecoder(KeyDecoderOptions options = {});

    // Adds a sequence the terminal's own description names for a key. Refused (false) when
    // it is not an escape sequence or clashes with a known one (same bytes or a prefix).
    bool add_sequence(std::string_view bytes, uint8_t scan_code, uint8_t modifiers);

    // One decoding step over the start of `bytes`.
    DecodeResult decode(const uint8_t* bytes, size_t count) const;

    // The stream: bytes as they arrive, keys as they complete.
    void feed(const uint8_t* bytes, size_t count, uint64_t now_ms);
    // Resolves an incomplete sequence once the escape delay has passed since its bytes came.
    void expire(uint64_t now_ms);
    // Milliseconds from now until expire() has work, or -1 when nothing is pending.
    int64_t next_deadline(uint64_t now_ms) const;
    bool pop(DecodedKey& key);
    bool pending() const { return !pending_.empty(); }

private:
    struct Row {
        std::string bytes;
        uint8_t scan_code;
        uint8_t modifiers;
        char character;  // nonzero: the row types this character (keypad keys)
    };

    DecodeResult decode_escape(const uint8_t* b, size_t n, uint8_t modifiers) const;
    DecodeResult decode_single(const uint8_t* b, size_t n, uint8_t modifiers) const;
    DecodeResult decode_csi_parameters(const uint8_t* b, size_t length, uint8_t modifiers) const;
    void run(uint64_t now_ms, bool expired);
    void resolve_expired();
    void emit(const DecodeResult& result);

    KeyDecoderOptions options_;
    std::vector<Row> rows_;
    std::string pending_;
    uint64_t pending_since_ = 0;
    std::deque<DecodedKey> out_;
};

}  // namespace machine
