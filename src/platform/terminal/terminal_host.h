// The terminal front end: the emulated PC's monitor, keyboard, speaker and clock on a real
// terminal through ncursesw.
//
// Invariants:
//  1. start() and stop() are the only way in and out of curses mode; stop() runs on every way
//     out (return, RunEnded, exit(), the destructor), and a fatal signal puts the terminal back
//     from its handler. Suspend (Ctrl+Z) and resume leave and re-enter the same way.
//  2. The page on the terminal is video memory as of the last paint: at every wait, and at
//     most 50 ms apart while the program is busy (making service calls or writing video
//     memory).
//  3. Waiting never spins: wait() sleeps in poll() until input, a signal, the end of an escape
//     sequence's delay or, unless it waits for a key, the next timer tick.
//  4. Keystrokes are typed into the keyboard (the BIOS ring, and the type-ahead queue behind it);
//     a key that does not fit the queue is dropped with the bell. While the terminal is too
//     small for the page, the keyboard is held: keys wait until the page shows again.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace machine {

struct TerminalStart {
    bool ok = false;
    int exit_status = 0;  // 78 when there is no usable terminal
    std::string message;  // one line for standard error when !ok
};

class TerminalHost final : public Host {
public:
    TerminalHost();
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Takes the terminal (the process's own, else /dev/tty) into curses mode.
    TerminalStart start();
    // Puts the terminal back as it was found. Safe to call twice.
    void stop();
    bool active() const;

    // Whether the machine gets a colour adapter: false when NO_COLOR is set and not empty,
    // or the terminal shows no colours. Valid after start().
    bool is_colour() const;
    Adapter adapter() const { return is_colour() ? Adapter::Vga : Adapter::Monochrome; }
    // The BIOS tick count of the local time of day at start(), for set_tick_base.
    uint64_t ticks_since_midnight() const;
    // machine_reset with this host and the adapter above, then the tick count from the clock.
    void reset_machine();

    uint64_t elapsed_ticks() override;
    void wait(WaitFor what) override;
    void take_input() override;
    void service() override;
    void busy() override;
    void speaker(int frequency) override;
    bool end_requested() override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace machine
