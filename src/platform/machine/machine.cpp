// The emulated PC's memory, ports, tick counter and halt.
#include "platform/machine/machine.h"

#include <array>
#include <cstring>

#include "platform/host/host_faults.h"
#include "platform/machine/bda.h"
#include "platform/machine/host.h"
#include "platform/machine/keyring.h"
#include "platform/machine/printer.h"

namespace machine {
namespace {

constexpr uint16_t kPitChannel2 = 0x42;
constexpr uint16_t kPitCommand = 0x43;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint32_t kPitClock = 1193180;

struct MachineState {
    Host* host = nullptr;
    uint64_t idle_ticks = 0;  // ticks counted by cpu_halt when no host is attached
    uint64_t tick_base = 0;   // BIOS ticks since midnight at elapsed tick 0
    uint64_t last_day = 0;
    uint8_t crtc_index = 0;
    std::array<uint8_t, 32> crtc{};
    uint32_t status_reads = 0;
    uint8_t port61 = 0;
    bool pit_low_next = true;
    uint8_t pit_low = 0;
    uint16_t pit_divisor = 0;
    int speaker_frequency = 0;
    bool interrupts_enabled = true;
    uint64_t service_calls = 0;  // services called, keyboard polls excepted
    uint64_t calls_at_last_poll = ~0ull;
    bool ticks_read = false;          // the program read the tick count since the last idle poll
    unsigned calls_to_host_look = 0;  // service calls left before the host looks at its clock
};

// Memory and state live in static storage, so every peek and poke is a bounds check and one
// access (the screen code makes thousands of them for each record shown).
uint8_t g_memory[kMemorySize];
MachineState g_state;

inline MachineState& state() { return g_state; }
inline uint8_t* mem() { return g_memory; }

bool in_memory(uint32_t address, size_t count) {
    return address <= kMemorySize && count <= kMemorySize - address;
}

// Text video memory of both adapters: segments B000h (monochrome) to BFFFh (colour).
constexpr uint32_t kVideoStart = kMonoVideo;
constexpr uint32_t kVideoEnd = 0xC0000;

// A write that touched video memory tells the host, which paints when one is due.
inline void note_write(uint32_t address, size_t count) {
    if (address < kVideoEnd && count > 0 && address + count > kVideoStart && g_state.host)
        g_state.host->busy();
}

// A read that touches the tick count (0040:006C-006F) or the midnight flag (0040:0070) brings
// them up to date from the host's clock first, so the clock is read only when the program asks
// for the time. It is also noted: a loop that polls for a key and watches the clock needs the
// clock to move while it waits.
constexpr uint32_t kTicksEnd = bda::kMidnight + 1;
inline void note_read(uint32_t address, size_t count) {
    if (address < kTicksEnd && address + count > bda::kTicks) {
        g_state.ticks_read = true;
        update_ticks();
    }
}

bool is_crtc_index(uint16_t port) { return port == 0x3D4 || port == 0x3B4; }
bool is_crtc_data(uint16_t port) { return port == 0x3D5 || port == 0x3B5; }
bool is_crtc_status(uint16_t port) { return port == 0x3DA || port == 0x3BA; }

void update_speaker() {
    MachineState& s = state();
    int frequency = 0;
    if ((s.port61 & 0x03) == 0x03 && s.pit_divisor != 0) frequency = kPitClock / s.pit_divisor;
    if (frequency == s.speaker_frequency) return;
    s.speaker_frequency = frequency;
    if (s.host) s.host->speaker(frequency);
}

void set_up_bios_data_area(Adapter adapter) {
    const bool mono = adapter == Adapter::Monochrome;
    // Three printer ports (bits 14-15, and their I/O bases), initial video mode in bits 4-5.
    poke_word(bda::kPrinterPorts, 0x378);
    poke_word(bda::kPrinterPorts + 2, 0x278);
    poke_word(bda::kPrinterPorts + 4, 0x3BC);
    poke_word(bda::kEquipment, static_cast<uint16_t>(0xC000 | (mono ? 0x0030 : 0x0020)));
    poke_word(bda::kKbdHead, 0x1E);
    poke_word(bda::kKbdTail, 0x1E);
    poke_word(bda::kKbdBufStart, 0x1E);
    poke_word(bda::kKbdBufEnd, 0x3E);
    poke_byte(bda::kVideoMode, mono ? 7 : 3);
    poke_word(bda::kColumns, 80);
    poke_word(bda::kPageSize, 0x1000);
    poke_word(bda::kPageOffset, 0);
    for (int page = 0; page < 8; ++page) poke_word(bda::kCursorPos + 2 * page, 0);
    const uint16_t shape = mono ? 0x0B0C : 0x0607;
    poke_word(bda::kCursorShape, shape);
    poke_byte(bda::kActivePage, 0);
    poke_word(bda::kCrtcPort, mono ? 0x3B4 : 0x3D4);
    poke_byte(bda::kCrtModeReg, mono ? 0x29 : 0x29);
    poke_byte(bda::kRows, 24);
    poke_word(bda::kCharHeight, mono ? 14 : 16);
    // A VGA is the active display: the EGA byte is nonzero with bit 3 clear. A monochrome
    // adapter has no EGA byte.
    poke_byte(bda::kEgaInfo, mono ? 0x00 : 0x60);

    state().crtc[0x0A] = static_cast<uint8_t>(shape >> 8);
    state().crtc[0x0B] = static_cast<uint8_t>(shape & 0xFF);

    const uint32_t video = mono ? kMonoVideo : kColourVideo;
    const size_t bytes = mono ? 0x1000 : 0x8000;
    for (size_t i = 0; i < bytes; i += 2) {
        mem()[video + i] = 0x20;
        mem()[video + i + 1] = 0x07;
    }
}

}  // namespace

void machine_reset(Adapter adapter, Host* host) {
    MachineState& s = state();
    std::memset(g_memory, 0, sizeof g_memory);
    s.host = host;
    s.idle_ticks = 0;
    s.crtc_index = 0;
    s.crtc.fill(0);
    s.status_reads = 0;
    s.port61 = 0;
    s.pit_low_next = true;
    s.pit_low = 0;
    s.pit_divisor = 0;
    s.speaker_frequency = 0;
    s.interrupts_enabled = true;
    s.service_calls = 0;
    s.calls_at_last_poll = ~0ull;
    s.ticks_read = false;
    s.calls_to_host_look = 0;
    s.tick_base = 0;
    s.last_day = 0;
    set_up_bios_data_area(adapter);
    keyboard_reset();
    host_fault_clear();
    // A fresh machine has no printout under way: a job still running ends and the file its
    // bytes went to is closed, so the next byte opens the target in the directory of now.
    printer_shutdown();
    update_ticks();
}

Host* machine_host() { return state().host; }
bool run_end_requested() { return state().host != nullptr && state().host->end_requested(); }
void machine_set_host(Host* host) { state().host = host; }

void set_tick_base(uint64_t ticks_since_midnight) {
    state().tick_base = ticks_since_midnight % bda::kTicksPerDay;
    state().last_day = 0;
    update_ticks();
}

uint8_t peek_byte(uint32_t address) {
    note_read(address, 1);
    return address < kMemorySize ? mem()[address] : 0xFF;
}

uint16_t peek_word(uint32_t address) {
    note_read(address, 2);
    if (address + 1 < kMemorySize)
        return static_cast<uint16_t>(g_memory[address] | (g_memory[address + 1] << 8));
    return static_cast<uint16_t>(peek_byte(address) | (peek_byte(address + 1) << 8));
}

uint32_t peek_dword(uint32_t address) {
    note_read(address, 4);  // one look at the clock for the four bytes of the tick count
    if (address + 3 < kMemorySize) {
        const uint8_t* m = g_memory + address;
        return m[0] | (m[1] << 8) | (m[2] << 16) | (static_cast<uint32_t>(m[3]) << 24);
    }
    return peek_word(address) | (static_cast<uint32_t>(peek_word(address + 2)) << 16);
}

void poke_byte(uint32_t address, uint8_t value) {
    if (address >= kMemorySize) return;
    mem()[address] = value;
    note_write(address, 1);
}

void poke_word(uint32_t address, uint16_t value) {
    if (address + 1 < kMemorySize) {
        g_memory[address] = static_cast<uint8_t>(value & 0xFF);
        g_memory[address + 1] = static_cast<uint8_t>(value >> 8);
        note_write(address, 2);
        return;
    }
    poke_byte(address, static_cast<uint8_t>(value & 0xFF));
    poke_byte(address + 1, static_cast<uint8_t>(value >> 8));
}

void poke_dword(uint32_t address, uint32_t value) {
    poke_word(address, static_cast<uint16_t>(value & 0xFFFF));
    poke_word(address + 2, static_cast<uint16_t>(value >> 16));
}

bool read_block(uint32_t address, void* destination, size_t count) {
    if (!in_memory(address, count)) return false;
    note_read(address, count);
    if (count) std::memmove(destination, mem() + address, count);
    return true;
}

bool write_block(uint32_t address, const void* source, size_t count) {
    if (!in_memory(address, count)) return false;
    if (count) std::memmove(mem() + address, source, count);
    note_write(address, count);
    return true;
}

const uint8_t* memory_view(uint32_t address, size_t count) {
    return in_memory(address, count) ? mem() + address : nullptr;
}

uint8_t port_in(uint16_t port) {
    MachineState& s = state();
    if (is_crtc_index(port)) return s.crtc_index;
    if (is_crtc_data(port)) return s.crtc[s.crtc_index & 0x1F];
    if (is_crtc_status(port)) {
        // The retrace bits (0: display enable off, 3: vertical retrace) toggle on every read,
        // so a wait for the start of a retrace ends after a read or two.
        return (s.status_reads++ & 1) ? 0x09 : 0x00;
    }
    if (port == kSpeakerPort) return s.port61;
    return 0xFF;
}

void port_out(uint16_t port, uint8_t value) {
    MachineState& s = state();
    if (is_crtc_index(port)) {
        s.crtc_index = value & 0x1F;
    } else if (is_crtc_data(port)) {
        s.crtc[s.crtc_index & 0x1F] = value;
    } else if (port == kPitCommand) {
        // Only channel 2 (the speaker) is emulated; any command to it restarts the
        // low-byte/high-byte sequence.
        if ((value >> 6) == 2) s.pit_low_next = true;
    } else if (port == kPitChannel2) {
        if (s.pit_low_next) {
            s.pit_low = value;
            s.pit_low_next = false;
        } else {
            s.pit_divisor = static_cast<uint16_t>(s.pit_low | (value << 8));
            s.pit_low_next = true;
            update_speaker();
        }
    } else if (port == kSpeakerPort) {
        s.port61 = value;
        update_speaker();
    }
}

uint8_t crtc_register(uint8_t index) { return state().crtc[index & 0x1F]; }

void cpu_cli() { state().interrupts_enabled = false; }
void cpu_sti() { state().interrupts_enabled = true; }

void cpu_halt() {
    MachineState& s = state();
    if (s.host) s.host->wait(WaitFor::Tick);
    else ++s.idle_ticks;
    update_ticks();
}

void update_ticks() {
    MachineState& s = state();
    const uint64_t elapsed = s.host ? s.host->elapsed_ticks() : s.idle_ticks;
    const uint64_t total = s.tick_base + elapsed;
    const uint64_t day = total / bda::kTicksPerDay;
    if (day != s.last_day) {
        s.last_day = day;
        poke_byte(bda::kMidnight, 1);
    }
    poke_dword(bda::kTicks, static_cast<uint32_t>(total % bda::kTicksPerDay));
}

int speaker_frequency() { return state().speaker_frequency; }

Host* service_call_host(bool counted, bool may_wait) {
    MachineState& s = state();
    if (counted) ++s.service_calls;
    if (!s.host) return nullptr;
    if (!may_wait && s.calls_to_host_look > 0) {
        --s.calls_to_host_look;
        return nullptr;
    }
    s.calls_to_host_look = kCallsPerHostLook - 1;
    return s.host;
}

bool take_ticks_read() {
    const bool read = g_state.ticks_read;
    g_state.ticks_read = false;
    return read;
}

bool poll_is_idle() {
    MachineState& s = state();
    const bool idle = s.service_calls == s.calls_at_last_poll;
    s.calls_at_last_poll = s.service_calls;
    return idle;
}

}  // namespace machine
