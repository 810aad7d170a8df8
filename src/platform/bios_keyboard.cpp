// BIOS keyboard service (INT 16h) on the keyboard ring.
//
// 00h/10h wait for a key and remove it; 01h/11h report the waiting key without removing it
// (carry clear, AX = the key) or that none waits (carry set, AX = 0); 02h the shift flags.
// A status poll that follows another poll with no other service call between them is an idle
// loop: the host may then sleep until the next key or tick, so a program polling for a key
// never spins a core, while a busy job that polls between its printer calls never waits.
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/keyring.h"
#include "platform/machine.h"

namespace machine {
void int16_keyboard(Regs& regs) {
    switch (regs.ah()) {
        case 0x00:
        case 0x10: regs.ax = keyboard_wait_key(); break;
        case 0x01:
        case 0x11: {
            uint16_t key = 0;
            const bool idle = poll_is_idle();
            if (!keyring_peek(key) && idle) {
                run_key_wait_hooks();
                if (Host* host = machine_host()) {
                    host->wait(WaitFor::Poll);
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
