// The emulated PC: 1 MiB of real-mode memory with the BIOS data area and text video memory,
// the I/O ports the toolkit programs (CRT controller, timer channel 2, port 61h), the timer
// tick counter and the host front end that stands behind the screen and the keyboard.
//
// Invariants:
//  1. All memory access is bounds-checked against the 1 MiB array; a read outside gives 0FFh,
//     a write outside is dropped (as on a bus with nothing there).
//  2. The tick counter at 0040:006C follows the host clock; it is brought up to date at every
//     service call and every halt, never by a second copy.
//  3. Waiting (for a key, for a tick) never spins: cpu_halt() hands control to the host, which
//     sleeps until the next tick or key (or, in tests, advances a virtual clock).
//  4. Every write into video memory (B000h-BFFFh) is told to the host (Host::busy), so the
//     screen of a program busy without service calls is still painted.
#pragma once
#include <cstddef>
#include <cstdint>

class Host;

namespace machine {

constexpr uint32_t kMemorySize = 1u << 20;
constexpr uint32_t kColourVideo = 0xB8000;  // segment B800h
constexpr uint32_t kMonoVideo = 0xB0000;    // segment B000h

enum class Adapter { Vga, Monochrome };

constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
}

// A fresh machine: memory cleared, BIOS data area set up for the adapter (VGA in mode 3, or a
// monochrome adapter in mode 7), keyboard ring empty, ticks from the host clock. The host may be
// null until a front end is attached (then waits return at once).
void machine_reset(Adapter adapter, Host* host);
Host* machine_host();
// Whether the host has been asked to end the run (Host::end_requested).
bool run_end_requested();
void machine_set_host(Host* host);

uint8_t peek_byte(uint32_t address);
uint16_t peek_word(uint32_t address);
uint32_t peek_dword(uint32_t address);
void poke_byte(uint32_t address, uint8_t value);
void poke_word(uint32_t address, uint16_t value);
void poke_dword(uint32_t address, uint32_t value);
// Block moves within machine memory and between it and the program's own data. A range that
// does not lie wholly inside the 1 MiB is refused: false, nothing copied.
bool read_block(uint32_t address, void* destination, size_t count);
bool write_block(uint32_t address, const void* source, size_t count);
// Direct view of machine memory for the front ends (painter, tests): count bytes from address,
// or null when the range is not wholly inside memory.
const uint8_t* memory_view(uint32_t address, size_t count);

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// The CRT controller registers the front end shows: cursor start/end (0Ah/0Bh) and cursor
// location (0Eh/0Fh), as last programmed.
uint8_t crtc_register(uint8_t index);

void cpu_cli();
void cpu_sti();
// Waits for the next interrupt: the next timer tick or keystroke. The host sleeps meanwhile.
void cpu_halt();

// Sets the BIOS tick count (ticks since midnight) the clock starts from; the terminal sets it
// from the local time of day, tests leave it at 0.
void set_tick_base(uint64_t ticks_since_midnight);

// Brings the BIOS tick count up to date with the host clock. Called when the program reads the
// tick count or the midnight flag, and after every halt and key wait.
void update_ticks();

// Speaker state from ports 42h/43h/61h: the frequency sounding now, 0 when silent.
int speaker_frequency();

// The idle-poll detector: every service call but a keyboard status poll is counted; a poll
// with no counted call since the previous poll is an idle loop's.
bool poll_is_idle();
// The bookkeeping of a service call, made at its entry: counted for the idle-poll detector
// unless it is a keyboard status poll (`counted` false); the host to look at its clock now, or
// null: at every call that may wait (`may_wait`, a DOS call) and at one in kCallsPerHostLook
// of the others, so a run of calls at memory speed reads the clock seldom.
constexpr unsigned kCallsPerHostLook = 64;
Host* service_call_host(bool counted, bool may_wait);
// Whether the program has read the tick count (0040:006C) since the last call, which clears the
// note; the keyboard status poll calls it each time. An idle poll loop that has not looked at
// the clock since its last poll is waiting for a key and nothing else.
bool take_ticks_read();

}  // namespace machine
