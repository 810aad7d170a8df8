// A small program on the terminal front end for the tmux tests: draws boxes, arrows, the
// check mark and the control-code glyphs straight into video memory, shows the video mode the
// machine started in, then echoes every key the terminal sends as "scan/character" (F1 is
// 59/0, Enter 28/13). Ctrl+B runs a busy job; Ctrl+Q ends it.
#include <time.h>

#include <cstdio>
#include <string>

#include "platform/machine/bda.h"
#include "platform/machine/host.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"
#include "platform/terminal/terminal_host.h"

namespace {

using machine::kColourVideo;
using machine::kMonoVideo;

uint32_t video_base() {
    return (machine::peek_word(bda::kEquipment) & 0x30) == 0x30 ? kMonoVideo : kColourVideo;
}

void put(int row, int column, uint8_t character, uint8_t attribute) {
    const uint32_t cell = video_base() + static_cast<uint32_t>((row * 80 + column) * 2);
    machine::poke_byte(cell, character);
    machine::poke_byte(cell + 1, attribute);
}

void text(int row, int column, const std::string& s, uint8_t attribute) {
    for (size_t i = 0; i < s.size() && column + static_cast<int>(i) < 80; ++i)
        put(row, column + static_cast<int>(i), static_cast<uint8_t>(s[i]), attribute);
}

// A box in code page 437 line characters: single (DAh C4h BFh B3h C0h D9h) or double
// (C9h CDh BBh BAh C8h BCh).
void box(int top, int left, int bottom, int right, bool twin, uint8_t attribute) {
    const uint8_t tl = twin ? 0xC9 : 0xDA, h = twin ? 0xCD : 0xC4, tr = twin ? 0xBB : 0xBF;
    const uint8_t v = twin ? 0xBA : 0xB3, bl = twin ? 0xC8 : 0xC0, br = twin ? 0xBC : 0xD9;
    for (int c = left + 1; c < right; ++c) {
        put(top, c, h, attribute);
        put(bottom, c, h, attribute);
    }
    for (int r = top + 1; r < bottom; ++r) {
        put(r, left, v, attribute);
        put(r, right, v, attribute);
    }
    put(top, left, tl, attribute);
    put(top, right, tr, attribute);
    put(bottom, left, bl, attribute);
    put(bottom, right, br, attribute);
}

void set_cursor(int row, int column) {
    const int cell = row * 80 + column;
    const uint16_t port = machine::peek_word(bda::kCrtcPort);
    machine::port_out(port, 0x0E);
    machine::port_out(port + 1, static_cast<uint8_t>(cell >> 8));
    machine::port_out(port, 0x0F);
    machine::port_out(port + 1, static_cast<uint8_t>(cell & 0xFF));
}

void draw_screen() {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) put(r, c, ' ', 0x07);
    for (int c = 0; c < 80; ++c) put(0, c, ' ', 0x70);
    text(0, 2, "PENROSTER terminal check", 0x70);
    text(0, 70, "mode " + std::to_string(machine::peek_byte(bda::kVideoMode)), 0x70);

    box(2, 1, 7, 38, true, 0x0F);
    text(3, 3, "Arrows:", 0x07);
    const uint8_t arrows[] = {24, 25, 26, 27};
    for (int i = 0; i < 4; ++i) put(3, 12 + 2 * i, arrows[i], 0x0E);
    text(4, 3, "Check mark:", 0x07);
    put(4, 15, 251, 0x0A);
    text(5, 3, "Shades:", 0x07);
    const uint8_t shades[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xFE};
    for (int i = 0; i < 7; ++i) put(5, 12 + i, shades[i], 0x07);
    text(6, 3, "Letters:", 0x07);
    const uint8_t letters[] = {0x80, 0x81, 0x82, 0x9B, 0xA4, 0xE1, 0xE3, 0xAB};
    for (int i = 0; i < 8; ++i) put(6, 12 + i, letters[i], 0x07);

    box(2, 41, 7, 78, false, 0x07);
    text(3, 43, "Codes 0-15:", 0x07);
    for (int i = 0; i < 16; ++i) put(3, 56 + i, static_cast<uint8_t>(i), 0x07);
    text(4, 43, "Codes 16-31:", 0x07);
    for (int i = 0; i < 16; ++i) put(4, 56 + i, static_cast<uint8_t>(16 + i), 0x07);
    text(5, 43, "Code 127:", 0x07);
    put(5, 56, 127, 0x07);
    text(6, 43, "Junctions:", 0x07);
    const uint8_t joints[] = {0xC3, 0xC5, 0xB4, 0xC2, 0xC1, 0xCC, 0xCE, 0xB9, 0xCB, 0xCA};
    for (int i = 0; i < 10; ++i) put(6, 56 + i, joints[i], 0x07);

    text(8, 2, "Colours:", 0x07);
    for (int i = 0; i < 16; ++i) put(8, 12 + i, 0xDB, static_cast<uint8_t>(i));
    text(8, 30, " Menu ", 0x30);
    text(8, 37, " Blink ", 0x9E);

    box(10, 1, 22, 78, false, 0x07);
    text(10, 3, " Keys (scan/character) ", 0x0F);
    text(24, 2, "Ctrl+Q ends.", 0x07);
    put(24, 79, 17, 0x0C);  // the last cell of the page is painted too
}

struct KeyLog {
    int row = 11, column = 3, count = 0;

    void add(uint16_t key) {
        char item[16];
        std::snprintf(item, sizeof item, "%d/%d", key >> 8, key & 0xFF);
        const int length = static_cast<int>(std::string(item).size());
        if (column + length > 77) {
            ++row;
            column = 3;
        }
        if (row > 21) {  // the log is full: start again at the top
            for (int r = 11; r <= 21; ++r) text(r, 2, std::string(76, ' '), 0x07);
            row = 11;
        }
        text(row, column, item, 0x0F);
        column += length + 1;
        ++count;
        text(24, 60, "Keys: " + std::to_string(count) + "   ", 0x07);
        set_cursor(row, column);
    }
};

// A busy job: counts to 200 in video memory, 10 ms a step, with no service call and no wait
// between, as an import adding records and rewriting its count does. The count must be seen
// growing on the terminal.
void busy_job() {
    for (int i = 1; i <= 200; ++i) {
        text(24, 20, "Job at " + std::to_string(i) + "  ", 0x07);
        const timespec step = {0, 10 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
    text(24, 40, "Job done", 0x07);
}

}  // namespace

int main() {
    machine::TerminalHost host;
    const machine::TerminalStart started = host.start();
    if (!started.ok) {
        std::fprintf(stderr, "%s\n", started.message.c_str());
        return started.exit_status;
    }
    try {
        host.reset_machine();
        draw_screen();
        KeyLog log;
        text(24, 60, "Keys: 0", 0x07);
        set_cursor(log.row, log.column);
        for (;;) {
            host.wait(WaitFor::Key);
            uint16_t key = 0;
            while (machine::keyring_pop(key)) {
                if (key == 0x1011) {  // Ctrl+Q
                    host.stop();
                    return 0;
                }
                if (key == 0x3002) {  // Ctrl+B
                    busy_job();
                    continue;
                }
                log.add(key);
            }
        }
    } catch (const RunEnded& ended) {
        host.stop();
        return ended.status;
    }
}
