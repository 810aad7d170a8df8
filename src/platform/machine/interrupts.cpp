// The software-interrupt dispatcher of the emulated PC.
#include "platform/machine/interrupts.h"

#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace machine {
void interrupt_call(uint8_t number, Regs& regs) {
    // The keyboard status poll is not counted: an idle loop is a run of polls with no other
    // service between them (see int16_keyboard).
    const bool keyboard_poll = number == 0x16 && (regs.ah() == 0x01 || regs.ah() == 0x11);
    // The tick count is brought up to date when the program reads it, not here. The host looks
    // at its clock (to paint, take keys, see signals) at every DOS call, which may wait on a
    // file, and every few other calls, which run at memory speed (a printer byte, a video or
    // keyboard service): a label job's bytes then cost no clock read each.
    if (Host* host = service_call_host(!keyboard_poll, number == 0x21)) host->service();
    regs.carry = false;
    switch (number) {
        case 0x10: int10_video(regs); break;
        case 0x11: int11_equipment(regs); break;
        case 0x16: int16_keyboard(regs); break;
        case 0x17: int17_printer(regs); break;
        case 0x21: int21_dos(regs); break;
        default: break;  // nothing answers: as an IRET stub
    }
}

}  // namespace machine
