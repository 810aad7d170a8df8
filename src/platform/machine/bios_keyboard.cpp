// BIOS keyboard service (INT 16h) on the keyboard ring.
//
// 00h/10h wait for a key and remove it; 01h/11h report the waiting key without removing it
// (carry clear, AX = the key) or that none waits (carry set, AX = 0); 02h the shift flags.
// A status poll that follows another poll with no other service call between them is an idle
// loop: the host may then sleep, so a program polling for a key never spins a core, while a busy
// job that polls between its printer calls never waits. An idle loop that has not looked at the
// tick count since its last poll is waiting for a key alone and sleeps until one comes (or a
// signal); one that watches the clock sleeps until the next tick at most.
// Every entry first lets the type-ahead queue fill the ring.
#include "platform/machine/host.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/keyring.h"
#include "platform/machine/machine.h"

namespace machine {
void int16_keyboard(Regs& regs) {
    keyboard_feed();
    switch (regs.ah()) {
        case 0x00:
        case 0x10: regs.ax = keyboard_wait_key(); break;
        case 0x01:
        case 0x11: {
            uint16_t key = 0;
            const bool idle = poll_is_idle();
            const bool watching_clock = take_ticks_read();
            if (!keyring_peek(key) && idle) {
                run_key_wait_hooks();
                if (Host* host = machine_host()) {
                    host->wait(watching_clock ? WaitFor::Poll : WaitFor::Key);
                    update_ticks();
                } else {
                    throw RunEnded{};
                }
            }
            if (keyring_peek(key)) {
                regs.ax = key;
                regs.carry = false;
            } else {
                regs.ax = 0;
                regs.carry = true;
            }
            break;
        }
        case 0x02: regs.set_al(0); break;
        default: break;
    }
}

}  // namespace machine
