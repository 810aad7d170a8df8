// The scripted front end of the tests: keys from a script, a virtual clock, tones recorded,
// the screen read back as UTF-8 text and attributes. The program runs in-process on the
// emulated machine; a test reads the screen, the printer bytes and the files left behind.
//
// Invariants:
//  1. One script key is delivered each time the program waits for a key (a blocking read or
//     an idle poll) and the ring is empty; the virtual clock advances one tick per delivery and
//     per halt, so tones and waits take no real time.
//  2. A wait for a key with the script run dry ends the run (RunEnded), never hangs.
//  3. Keys are typed into the keyboard as the terminal types them (keyboard_type): a paste
//     types all its keys at one delivery, so those beyond the ring's 15 wait in the
//     type-ahead queue; a key the keyboard refuses is counted.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/host.h"

struct Tone {
    int frequency = 0;
    uint64_t start = 0;     // virtual tick the tone began
    uint64_t duration = 0;  // ticks it sounded, counted when it stopped
};

class ScriptedHost : public Host {
public:
    // Script building. type() takes characters (with the scan codes a PC keyboard gives);
    // key() a raw (character, scan) pair; extended() a key with character 0 and a scan code;
    // alt() Alt+letter; pause() lets n ticks pass before the next key.
    ScriptedHost& type(const std::string& text);
    ScriptedHost& key(uint8_t character, uint8_t scan);
    ScriptedHost& extended(int scan);
    ScriptedHost& alt(char letter);
    ScriptedHost& enter() { return key(13, 0x1C); }
    ScriptedHost& escape() { return key(27, 0x01); }
    ScriptedHost& pause(int ticks);
    // Keys that arrive all at once (a paste, fast typing): delivered together at one wait.
    ScriptedHost& paste(const std::string& text);
    // Something that happens while the program runs (another run changing a list): done at the
    // wait for a key after the keys before it were delivered, before the keys after it.
    ScriptedHost& then(std::function<void()> action);

    bool script_empty() const { return script_.empty(); }
    size_t keys_left() const;
    const std::vector<Tone>& tones() const { return tones_; }
    int tones_at(int frequency) const;
    void clear_tones() { tones_.clear(); }
    int waits_for_key() const { return key_waits_; }
    // Keys the keyboard refused (its queue full): on the terminal each one beeps.
    int keys_refused() const { return keys_refused_; }

    // The screen as a terminal would show it: one row of the active page as UTF-8, each code
    // as its code page 437 glyph ("┌──┐", "☺", code 0 as a blank), and one cell's attribute.
    // Rows and columns outside the page give "" and 0.
    std::string screen_text(int row) const;
    uint8_t screen_attribute(int row, int column) const;

    uint64_t elapsed_ticks() override { return ticks_; }
    void wait(WaitFor what) override;
    void speaker(int frequency) override;
    // A termination signal as it comes while the program is busy (from a store the test wraps,
    // say): end_requested() is true from then on and the next wait ends the run with 128 + it.
    void request_end(int signal) { end_signal_ = signal; }
    bool end_requested() override { return end_signal_ != 0; }

private:
    struct Item {
        uint8_t character = 0;
        uint8_t scan = 0;
        int pause = 0;                 // > 0: a pause item
        std::string pasted;            // not empty: a paste item, its characters typed at once
        std::function<void()> action;  // set: an action item
    };
    void deliver(const Item& item);
    std::deque<Item> script_;
    std::vector<Tone> tones_;
    uint64_t ticks_ = 0;
    int key_waits_ = 0;
    int keys_refused_ = 0;
    bool sounding_ = false;
    int end_signal_ = 0;
};

// The scan code a PC keyboard gives with an ASCII character (0 when none).
uint8_t scan_code_for(char character);
