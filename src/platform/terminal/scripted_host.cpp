// The scripted front end.
#include "platform/terminal/scripted_host.h"

#include <cctype>
#include <cstring>

#include "platform/host/cp437.h"
#include "platform/host/utf8.h"
#include "platform/machine/bda.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"

namespace {
// US keyboard layout: scan codes of the keys that type each character.
constexpr const char* kRows[] = {
    "1234567890-=",  // scan 02h-0Dh
    "qwertyuiop[]",  // scan 10h-1Bh
    "asdfghjkl;'`",  // scan 1Eh-29h
    "\\zxcvbnm,./",  // scan 2Bh-35h
};
// Each string lines up with the one at the same index in kRows, so '!' and '1' share position 0
// and both give scan code 02h.
constexpr const char* kShiftedRows[] = {
    "!@#$%^&*()_+",
    "QWERTYUIOP{}",
    "ASDFGHJKL:\"~",
    "|ZXCVBNM<>?",
};
// The scan code of each row's first key; position in the row is added to it, so 'e', at index 2 of
// the second row, gives 10h + 2 = 12h.
constexpr uint8_t kRowStart[] = {0x02, 0x10, 0x1E, 0x2B};

constexpr int kScreenRows = 25;

// The active page as the BIOS data area describes it: its first cell and its row length.
uint32_t page_address(int& columns) {
    const bool mono = (machine::peek_word(bda::kEquipment) & 0x30) == 0x30;
    // Any width other than 40 is read as 80, so the row arithmetic below never works with zero
    // columns.
    columns = machine::peek_word(bda::kColumns) == 40 ? 40 : 80;
    return (mono ? machine::kMonoVideo : machine::kColourVideo) +
           machine::peek_word(bda::kPageOffset);
}

}  // namespace

uint8_t scan_code_for(char character) {
    switch (character) {
        case ' ': return 0x39;
        case '\r': return 0x1C;
        case '\n': return 0x1C;
        case '\t': return 0x0F;
        case '\b': return 0x0E;
        case 27: return 0x01;
        default: break;
    }
    for (int r = 0; r < 4; ++r) {
        // strchr also matches the terminating zero, so without the test of `character` a 0 would
        // get the code just past the row: 02h + 12 = 0Eh.
        if (const char* p = std::strchr(kRows[r], character); p && character)
            return static_cast<uint8_t>(kRowStart[r] + (p - kRows[r]));
        if (const char* p = std::strchr(kShiftedRows[r], character); p && character)
            return static_cast<uint8_t>(kRowStart[r] + (p - kShiftedRows[r]));
    }
    // Control characters take the key of their letter: 1 becomes 'a' and gives 1Eh. 8, 9, 10 and
    // 13 never get here, because the switch has already given them Backspace, Tab and Enter.
    if (character >= 1 && character <= 26)
        return scan_code_for(static_cast<char>('a' + character - 1));
    return 0;
}

ScriptedHost& ScriptedHost::type(const std::string& text) {
    for (char c : text) key(static_cast<uint8_t>(c), scan_code_for(c));
    return *this;
}

ScriptedHost& ScriptedHost::key(uint8_t character, uint8_t scan) {
    script_.push_back(Item{character, scan, 0, {}, {}});
    return *this;
}

ScriptedHost& ScriptedHost::paste(const std::string& text) {
    // deliver() and keys_left() recognise a paste by its text, so an empty one would count as a
    // keystroke with character 0 and scan code 0.
    if (!text.empty()) script_.push_back(Item{0, 0, 0, text, {}});
    return *this;
}

ScriptedHost& ScriptedHost::extended(int scan) { return key(0, static_cast<uint8_t>(scan)); }

ScriptedHost& ScriptedHost::alt(char letter) {
    return key(0,
               scan_code_for(static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))));
}

ScriptedHost& ScriptedHost::pause(int ticks) {
    if (ticks > 0) script_.push_back(Item{0, 0, ticks, {}, {}});
    return *this;
}

ScriptedHost& ScriptedHost::then(std::function<void()> action) {
    if (action) script_.push_back(Item{0, 0, 0, {}, std::move(action)});
    return *this;
}

// A paste counts one per byte, pauses and actions nothing: type("ab"), pause(3), paste("xyz")
// leaves 5.
size_t ScriptedHost::keys_left() const {
    size_t n = 0;
    for (const Item& item : script_)
        n += item.action ? 0 : item.pasted.empty() ? item.pause == 0 : item.pasted.size();
    return n;
}

int ScriptedHost::tones_at(int frequency) const {
    int n = 0;
    for (const Tone& t : tones_) n += t.frequency == frequency;
    return n;
}

// Every wait that gets past the signal check costs one tick. A key wait then works through pauses
// and actions up to the next key or paste, and delivers that one item if the key ring is empty.
void ScriptedHost::wait(WaitFor what) {
    if (end_signal_ != 0) throw RunEnded{128 + end_signal_};
    ++ticks_;
    if (what == WaitFor::Tick) return;
    ++key_waits_;
    while (!script_.empty() && (script_.front().pause > 0 || script_.front().action)) {
        // Copied and popped before it runs, so the action may itself append to the script; the
        // loop condition then sees the new items.
        const Item item = script_.front();
        script_.pop_front();
        ticks_ += static_cast<uint64_t>(item.pause);
        if (item.action) item.action();
    }
    if (script_.empty()) throw RunEnded{};
    // The item stays at the front until a later key wait finds the ring drained.
    if (!machine::keyring_empty()) return;
    const Item item = script_.front();
    script_.pop_front();
    deliver(item);
}

void ScriptedHost::deliver(const Item& item) {
    if (item.pasted.empty()) {
        keys_refused_ += !machine::keyboard_type(item.character, item.scan);
        return;
    }
    // The whole paste goes in at once, and each byte the keyboard does not accept adds one to
    // keys_refused_.
    for (char c : item.pasted)
        keys_refused_ += !machine::keyboard_type(static_cast<uint8_t>(c), scan_code_for(c));
}

// A new frequency first closes the sounding tone, so tones never overlap. 440 at tick 10 and 0 at
// tick 14 record a duration of 4; a tone still sounding has duration 0.
void ScriptedHost::speaker(int frequency) {
    if (sounding_) {
        tones_.back().duration = ticks_ - tones_.back().start;
        sounding_ = false;
    }
    if (frequency > 0) {
        tones_.push_back(Tone{frequency, ticks_, 0});
        sounding_ = true;
    }
}

std::string ScriptedHost::screen_text(int row) const {
    int columns = 0;
    const uint32_t page = page_address(columns);
    std::string text;
    if (row < 0 || row >= kScreenRows) return text;
    for (int column = 0; column < columns; ++column) {
        // Cells are two bytes, character first: row 1, column 2 of an 80-column page lies at
        // offset 164, its attribute at 165.
        const uint32_t cell = page + static_cast<uint32_t>((row * columns + column) * 2);
        machine::utf8_append(text, machine::cp437_to_unicode(machine::peek_byte(cell)));
    }
    return text;
}

uint8_t ScriptedHost::screen_attribute(int row, int column) const {
    int columns = 0;
    const uint32_t page = page_address(columns);
    if (row < 0 || row >= kScreenRows || column < 0 || column >= columns) return 0;
    return machine::peek_byte(page + static_cast<uint32_t>((row * columns + column) * 2 + 1));
}
