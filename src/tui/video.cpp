// Video and keyboard primitives: the one video state, cell writes into text video memory, the
// hardware cursor, attribute fills, the speaker, the keyboard peek, the snow-free block copies
// and the software-interrupt call.
//
// Invariants:
//  1. The video state is read from the BIOS data area by video_refresh and nowhere else; the
//     block copies and fill_attribute take the segment from the equipment word at each call.
//  2. The cursor and the cell offset always name the same cell; every move writes the cursor
//     word back into the BIOS data area for the active page and programs the CRT controller.
//  3. Single-cell writes never go past the end of the active video page: text that would run
//     beyond row 24, column 79 is cut there.
//  4. Retrace waits poll the status port (CRTC port + 6) a bounded number of times, so an
//     adapter whose status port never changes slows writes down but cannot hang the program.
#include "tui/video.h"

#include <cstring>

#include "platform/machine/bda.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"

namespace {

VideoState state;

constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;
constexpr int kRows = 25;
constexpr int kLastRow = 24;
constexpr uint8_t kHorizontalRetrace = 0x01;  // status port bit 0
constexpr uint8_t kVerticalRetrace = 0x08;    // status port bit 3
constexpr int kRetracePolls = 1000;
constexpr int kCellsPerVerticalRetrace = 240;
constexpr int kCellsPerHorizontalRun = 94;

// Port numbers of the speaker.
constexpr uint16_t kTimer2Data = 0x42;
constexpr uint16_t kTimerControl = 0x43;
constexpr uint16_t kSpeakerGate = 0x61;
constexpr uint8_t kTimer2SquareWave = 0xB6;  // channel 2, low byte then high byte, mode 3
constexpr int kTimerClock = 1193180;

// Characters per row as the cell offset counts them: 40 in a 40-column mode, else 80.
int row_width() { return state.columns == 40 ? 40 : 80; }

uint32_t page_end() { return static_cast<uint32_t>(state.page_offset) + kRows * row_width() * 2; }

uint16_t segment_from_equipment() {
    uint16_t equipment = machine::peek_word(bda::kEquipment);
    return (equipment & 0x30) == 0x30 ? kMonoSegment : kColourSegment;
}

// Waits while the status bit is set, disables interrupts, then waits until it is set: the start
// of a retrace. The caller writes and enables interrupts again.
void wait_retrace_start(uint16_t status_port, uint8_t bit) {
    for (int i = 0; i < kRetracePolls && (machine::port_in(status_port) & bit); ++i) {}
    machine::cpu_cli();
    for (int i = 0; i < kRetracePolls && !(machine::port_in(status_port) & bit); ++i) {}
}

bool single_writes_wait() { return state.mode != 7 && state.snow_free == 0; }

uint16_t status_port() { return static_cast<uint16_t>(state.crtc_port + 6); }

// One cell write (character and attribute) or one character byte, timed as the adapter needs.
void write_cell(uint32_t offset, uint8_t character, uint8_t attribute) {
    uint32_t address = machine::linear(state.segment, 0) + offset;
    uint16_t word = static_cast<uint16_t>(character | (attribute << 8));
    if (single_writes_wait()) {
        wait_retrace_start(status_port(), kHorizontalRetrace);
        machine::poke_word(address, word);
        machine::cpu_sti();
    } else {
        machine::poke_word(address, word);
    }
}

void write_character(uint32_t offset, uint8_t character) {
    uint32_t address = machine::linear(state.segment, 0) + offset;
    if (single_writes_wait()) {
        wait_retrace_start(status_port(), kHorizontalRetrace);
        machine::poke_byte(address, character);
        machine::cpu_sti();
    } else {
        machine::poke_byte(address, character);
    }
}

int cursor_row() { return state.cursor >> 8; }
int cursor_column() { return state.cursor & 0xFF; }

uint16_t cell_offset_of(int row, int column) {
    return static_cast<uint16_t>((row * row_width() + column) * 2 + state.page_offset);
}

void program_hardware_cursor() {
    uint16_t location = state.cell_offset / 2;
    machine::port_out(state.crtc_port, 0x0E);
    machine::port_out(static_cast<uint16_t>(state.crtc_port + 1), location >> 8);
    machine::port_out(state.crtc_port, 0x0F);
    machine::port_out(static_cast<uint16_t>(state.crtc_port + 1), location & 0xFF);
}

// Rows 1-24 move up over rows 0-23 at the start of the video segment; row 24 is blanked in the
// attribute of its first cell. A plain memory move, without retrace timing.
void scroll_screen_up() {
    const int width = row_width();
    const uint32_t base = machine::linear(state.segment, 0);
    const size_t moved = static_cast<size_t>(kLastRow * width * 2);
    uint8_t rows[kLastRow * 80 * 2];
    machine::read_block(base + width * 2, rows, moved);
    machine::write_block(base, rows, moved);
    const uint32_t last_row = base + kLastRow * width * 2;
    const uint8_t attribute = machine::peek_byte(last_row + 1);
    for (int column = 0; column < width; ++column)
        machine::poke_word(last_row + column * 2, static_cast<uint16_t>(0x20 | (attribute << 8)));
}

}  // namespace

VideoState& video_state() { return state; }

void video_state_reset() { state = VideoState{}; }

void video_refresh() {
    state.segment = segment_from_equipment();
    state.snow_free = 0;
    if (state.segment == kColourSegment) {
        uint8_t ega = machine::peek_byte(bda::kEgaInfo);
        state.snow_free = (ega != 0 && (ega & 0x08) == 0) ? 1 : 0;
    }
    state.crtc_port = machine::peek_word(bda::kCrtcPort);
    state.page_offset = machine::peek_word(bda::kPageOffset);
    state.mode = machine::peek_byte(bda::kVideoMode);
    state.page = machine::peek_byte(bda::kActivePage);
    state.cursor = machine::peek_word(bda::kCursorPos + 2u * (state.page & 7));
    state.columns = machine::peek_word(bda::kColumns);
    state.cell_offset = cell_offset_of(cursor_row(), cursor_column());
}

uint8_t make_attribute(int foreground, int background) {
    int attribute = ((background * 16) & 0x70) | (foreground & 0x0F);
    if (foreground > 15) attribute |= 0x80;
    return static_cast<uint8_t>(attribute);
}

uint8_t service_attribute(int foreground, int background) {
    if (foreground >= 16) return static_cast<uint8_t>((background * 16 + foreground - 16) | 0x80);
    return static_cast<uint8_t>(background * 16 + foreground);
}

void put_cell(int character, int foreground, int background) {
    if (state.cell_offset + 2u > page_end()) return;
    write_cell(state.cell_offset, static_cast<uint8_t>(character),
               make_attribute(foreground, background));
}

void put_cell_advance(int character, int foreground, int background) {
    put_cell(character, foreground, background);
    advance_cursor();
}

void put_cells(int count, int character, int foreground, int background) {
    const uint8_t attribute = make_attribute(foreground, background);
    uint32_t offset = state.cell_offset;
    for (int i = 0; i < count && offset + 2 <= page_end(); ++i, offset += 2)
        write_cell(offset, static_cast<uint8_t>(character), attribute);
}

void put_chars(int count, int character) {
    uint32_t offset = state.cell_offset;
    for (int i = 0; i < count && offset + 2 <= page_end(); ++i, offset += 2)
        write_character(offset, static_cast<uint8_t>(character));
}

void put_string(const char* text, int foreground, int background) {
    const uint8_t attribute = make_attribute(foreground, background);
    const size_t length = std::strlen(text);
    uint32_t offset = state.cell_offset;
    for (size_t i = 0; i < length && offset + 2 <= page_end(); ++i, offset += 2)
        write_cell(offset, static_cast<uint8_t>(text[i]), attribute);

    const int width = row_width();
    long end = cursor_column() + static_cast<long>(length);
    int row = cursor_row();
    int column;
    if (end < width) {
        column = static_cast<int>(end);
    } else {
        long next_row = row + end / width;
        column = static_cast<int>(end % width);
        if (next_row > kLastRow) {
            next_row = kLastRow;
            column = 0;
        }
        row = static_cast<int>(next_row);
    }
    set_cursor(row, column);
}

void advance_cursor() {
    int row = cursor_row();
    int column = cursor_column() + 1;
    if (column > row_width() - 1) {
        column = 0;
        ++row;
        if (row > kLastRow) {
            scroll_screen_up();
            row = kLastRow;
        }
    }
    set_cursor(row, column);
}

void set_cursor(int row, int column) {
    state.cursor = static_cast<uint16_t>(((row & 0xFF) << 8) | (column & 0xFF));
    state.cell_offset = cell_offset_of(cursor_row(), cursor_column());
    machine::poke_word(bda::kCursorPos + 2u * (state.page & 7), state.cursor);
    program_hardware_cursor();
}

void get_cursor(int& row, int& column) {
    uint16_t cursor = machine::peek_word(bda::kCursorPos + 2u * (state.page & 7));
    row = cursor >> 8;
    column = cursor & 0xFF;
    set_cursor(row, column);
}

void get_video_mode(int& mode, int& columns, int& page) {
    mode = state.mode;
    columns = state.columns;
    page = state.page;
}

int fill_attribute(int top, int left, int bottom, int right, int foreground, int background) {
    if (left < 0 || left > 79) return -1;
    if (top < 0 || top > 24) return -1;
    const int height = bottom - top + 1;
    if (height < 1 || height > 25) return -1;
    const int width = right - left + 1;
    if (width < 1 || width > 80) return -1;

    const uint8_t attribute = service_attribute(foreground, background);
    const uint32_t base = machine::linear(segment_from_equipment(), 0);
    const uint16_t status = static_cast<uint16_t>(machine::peek_word(bda::kCrtcPort) + 6);
    // The rectangle is kept on the screen: nothing is written below row 24 or past column 79.
    const int last_row = bottom < kLastRow ? bottom : kLastRow;
    const int last_column = right < 79 ? right : 79;
    for (int row = top; row <= last_row; ++row) {
        for (int column = left; column <= last_column; ++column) {
            wait_retrace_start(status, kHorizontalRetrace);
            machine::poke_byte(base + row * 160 + column * 2 + 1, attribute);
            machine::cpu_sti();
        }
    }
    return 0;
}

void sound_tone(int frequency, int duration) {
    machine::port_out(kSpeakerGate, machine::port_in(kSpeakerGate) & 0xFC);
    machine::port_out(kTimerControl, kTimer2SquareWave);
    const int divisor = frequency > 0 ? kTimerClock / frequency : 0;
    if (divisor != 0) {
        machine::port_out(kTimer2Data, divisor & 0xFF);
        machine::port_out(kTimer2Data, (divisor >> 8) & 0xFF);
        machine::port_out(kSpeakerGate, machine::port_in(kSpeakerGate) | 0x03);
    }
    if (duration > 0) {
        uint16_t remembered = machine::peek_word(bda::kTicks);
        for (int tick = 0; tick < duration; ++tick) {
            while (machine::peek_word(bda::kTicks) == remembered) machine::cpu_halt();
            ++remembered;
        }
    }
    machine::port_out(kSpeakerGate, machine::port_in(kSpeakerGate) & 0xFC);
}

void error_beep() {
    constexpr int kBellTicks = 4;
    const auto now = machine::peek_word(bda::kTicks);
    // A refusal within a bell's time of the one before it belongs to the same run: its bell
    // has rung. (A held bell lets the clock run on for its whole time, so a key refused after
    // it rings again.)
    if (state.bell_run && static_cast<uint16_t>(now - state.last_refusal) < kBellTicks) {
        state.last_refusal = now;
        return;
    }
    state.bell_run = true;
    state.last_refusal = now;
    // Whether keys wait is looked at in the keyboard itself: a status poll here could count as
    // the program idling at the key wait.
    const bool keys_wait = !machine::keyring_empty() || machine::keyboard_queued() > 0;
    sound_tone(500, keys_wait ? 0 : kBellTicks);
}

// The block copy of both directions (to_screen: buffer to video memory, else back), timed to
// the retraces on the colour segment: 240 cells in a vertical retrace while more than 94
// remain, then up to 94 cells byte by byte in horizontal retraces.
static void copy_cells(int count, uint16_t offset, uint8_t* buffer, bool to_screen) {
    if (count <= 0) return;
    const uint16_t segment = segment_from_equipment();
    uint32_t address = machine::linear(segment, offset);
    auto move_block = [&](int cells) {
        const size_t bytes = static_cast<size_t>(cells) * 2;
        if (to_screen) machine::write_block(address, buffer, bytes);
        else machine::read_block(address, buffer, bytes);
    };
    if (segment == kMonoSegment) {
        move_block(count);
        return;
    }
    const uint16_t status = static_cast<uint16_t>(machine::peek_word(bda::kCrtcPort) + 6);
    int remaining = count;
    while (remaining > 0) {
        if (remaining > kCellsPerHorizontalRun) {
            int cells = remaining < kCellsPerVerticalRetrace ? remaining : kCellsPerVerticalRetrace;
            wait_retrace_start(status, kVerticalRetrace);
            move_block(cells);
            machine::cpu_sti();
            address += cells * 2;
            buffer += cells * 2;
            remaining -= cells;
        }
        if (remaining > 0) {
            int cells = remaining < kCellsPerHorizontalRun ? remaining : kCellsPerHorizontalRun;
            for (int i = 0; i < cells * 2; ++i) {
                wait_retrace_start(status, kHorizontalRetrace);
                if (to_screen) machine::poke_byte(address + i, buffer[i]);
                else buffer[i] = machine::peek_byte(address + i);
                machine::cpu_sti();
            }
            address += cells * 2;
            buffer += cells * 2;
            remaining -= cells;
        }
    }
}

void put_screen_cells(int count, uint16_t offset, const uint8_t* source) {
    // The buffer is only read on the way to the screen.
    copy_cells(count, offset, const_cast<uint8_t*>(source), true);
}

void get_screen_cells(int count, uint16_t offset, uint8_t* destination) {
    copy_cells(count, offset, destination, false);
}

int key_waiting() {
    machine::Regs regs;
    regs.ax = 0x0100;
    machine::interrupt_call(0x16, regs);
    return regs.carry ? 0 : 1;
}

int call_interrupt(int number, const RegisterBlock& in, RegisterBlock& out) {
    if (number == 0) return 0;
    machine::Regs regs;
    regs.ax = static_cast<uint16_t>(((in.ah & 0xFF) << 8) | (in.al & 0xFF));
    regs.bx = static_cast<uint16_t>(((in.bh & 0xFF) << 8) | (in.bl & 0xFF));
    regs.cx = static_cast<uint16_t>(((in.ch & 0xFF) << 8) | (in.cl & 0xFF));
    regs.dx = static_cast<uint16_t>(((in.dh & 0xFF) << 8) | (in.dl & 0xFF));
    regs.si = in.si;
    regs.di = in.di;
    // A zero segment word leaves the register as the program had it: its own data segment.
    regs.ds = in.ds != 0 ? in.ds : kProgramDataSegment;
    regs.es = in.es != 0 ? in.es : kProgramDataSegment;
    regs.carry = false;
    machine::interrupt_call(static_cast<uint8_t>(number), regs);

    int status = 0;
    if (regs.carry) status = regs.ax != 0 ? regs.ax : 99;
    out = RegisterBlock{};
    out.ds = kProgramDataSegment;
    out.es = regs.es;
    out.si = regs.si;
    out.di = regs.di;
    out.ah = regs.ah();
    out.al = regs.al();
    out.bh = regs.bh();
    out.bl = regs.bl();
    out.ch = regs.ch();
    out.cl = regs.cl();
    out.dh = regs.dh();
    out.dl = regs.dl();
    return status;
}

void copy_bytes(int count, const void* source, void* destination) {
    if (count > 0) std::memmove(destination, source, static_cast<size_t>(count));
}
