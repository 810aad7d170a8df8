// The front end behind the emulated PC: what stands in for the monitor, the keyboard, the
// speaker and the clock. Two exist: the ncurses terminal and the scripted front end of the tests.
#pragma once
#include <cstdint>

// Thrown by a host when the run must end without the program's cooperation: a test script that
// has run dry, a terminal that hung up. Only the outermost caller (main, a test) catches it.
struct RunEnded {
    int status = 0;
};

enum class WaitFor {
    Key,   // the program blocks for a keystroke and the keyboard ring is empty
    Poll,  // the program polls the ring in an idle loop and it stays empty
    Tick,  // the program halts until the next timer tick
};

class Host {
public:
    virtual ~Host() = default;
    // Timer ticks (18.2065 a second) since the host started; a virtual count in tests.
    virtual uint64_t elapsed_ticks() = 0;
    // Sleeps until the next tick or keystroke (a wait for a key: until a keystroke or a
    // signal), typing keystrokes into the keyboard (keyboard_type). May throw RunEnded.
    virtual void wait(WaitFor what) = 0;
    // Types into the keyboard every keystroke that has arrived and not been taken yet, without
    // sleeping: what the keyboard has waiting before its keys are dropped. Never throws.
    virtual void take_input() {}
    // Called at every service call while the program is busy: a chance to paint (at most every
    // 50 ms) and to read pending input without sleeping.
    virtual void service() {}
    // Called when the program writes video memory: a busy job that makes no service call
    // (an import adding records and rewriting its count) still gets painted at most 50 ms
    // apart. Never reads input and never throws.
    virtual void busy() {}
    // True when the run has been asked to end (a termination signal, the terminal gone): a long
    // job (an import, an export) ends at its next whole step, and the next wait ends the run.
    // Never throws.
    virtual bool end_requested() { return false; }
    // The speaker was turned on at a frequency (Hz), or off (0).
    virtual void speaker(int frequency) { (void)frequency; }
};
