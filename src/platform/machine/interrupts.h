// Software interrupts of the emulated PC: high-level emulation of the BIOS and DOS services.
#pragma once
#include <cstdint>

namespace machine {

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    bool carry = false;

    uint8_t ah() const { return ax >> 8; }
    uint8_t al() const { return ax & 0xFF; }
    uint8_t bh() const { return bx >> 8; }
    uint8_t bl() const { return bx & 0xFF; }
    uint8_t ch() const { return cx >> 8; }
    uint8_t cl() const { return cx & 0xFF; }
    uint8_t dh() const { return dx >> 8; }
    uint8_t dl() const { return dx & 0xFF; }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
};

// Issues software interrupt `number` with the registers; the service leaves its results in them
// and sets carry on failure (with the DOS error code in AX). An interrupt nothing answers
// returns with the registers unchanged and carry clear, as an IRET stub would.
void interrupt_call(uint8_t number, Regs& regs);

// The services, one per interrupt, for the dispatcher above.
void int10_video(Regs& regs);
void int11_equipment(Regs& regs);
void int16_keyboard(Regs& regs);
void int17_printer(Regs& regs);
void int21_dos(Regs& regs);

// The record manager's status for the keyed files the last directory search (find first, find
// next) listed: 0, or why the store could not list them (a server down, a catalog this login
// may not read); the search then found none of them.
int dos_search_listing_status();

}  // namespace machine
