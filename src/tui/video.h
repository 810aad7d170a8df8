// Video and keyboard primitives: the only code that touches video memory, the CRT controller,
// the speaker and the BIOS data area directly.
#pragma once
#include <cstdint>

struct VideoState {
    uint8_t mode = 0;
    uint8_t snow_free = 0;  // 1 = single-cell writes need no retrace wait
    uint8_t page = 0;
    uint16_t segment = 0;  // B000h or B800h
    uint16_t page_offset = 0;
    uint16_t cell_offset = 0;  // byte offset of the cursor's cell in video memory
    uint16_t crtc_port = 0;    // index port; data +1, status +6
    uint16_t cursor = 0;       // row high byte, column low byte
    uint16_t columns = 0;
    // The bell of refused keys: whether one rang for the run of refusals going on, and the
    // tick of the last refusal in it.
    bool bell_run = false;
    uint16_t last_refusal = 0;
};

// The one video state of the program; all zero until video_refresh has run.
VideoState& video_state();
void video_state_reset();

void video_refresh();
uint8_t make_attribute(int foreground, int background);
// The attribute the BIOS services and fill_attribute take: (background x 16) + foreground, or for
// a foreground of 16 and above (background x 16) + (foreground - 16) with the blink bit. Equals
// make_attribute for foreground 0-31 and background 0-7.
uint8_t service_attribute(int foreground, int background);
void put_cell(int character, int foreground, int background);
void put_cell_advance(int character, int foreground, int background);
void put_cells(int count, int character, int foreground, int background);
void put_chars(int count, int character);
void put_string(const char* text, int foreground, int background);
void advance_cursor();
void set_cursor(int row, int column);
void get_cursor(int& row, int& column);
void get_video_mode(int& mode, int& columns, int& page);
int fill_attribute(int top, int left, int bottom, int right, int foreground, int background);
void sound_tone(int frequency, int duration);
// The bell for a refused key (500 Hz, 4 ticks). Keys refused one after another (a paste of
// letters into a ZIP code) ring one bell, and while more keys wait it does not hold the
// program, so the keys after it are acted on at once.
void error_beep();
int key_waiting();
void put_screen_cells(int count, uint16_t offset, const uint8_t* source);
void get_screen_cells(int count, uint16_t offset, uint8_t* destination);

// The register block of call_interrupt: twelve 16-bit words in this order; each 8-bit register
// in the low byte of its own word.
struct RegisterBlock {
    uint16_t ds = 0, es = 0, si = 0, di = 0, ah = 0, al = 0, bh = 0, bl = 0, ch = 0, cl = 0, dh = 0,
             dl = 0;
};
int call_interrupt(int number, const RegisterBlock& in, RegisterBlock& out);
void copy_bytes(int count, const void* source, void* destination);

// The program's own data segment in machine memory: the transfer area through which texts and
// buffers are handed to DOS services by DS:DX (as a DOS extender's transfer buffer).
constexpr uint16_t kProgramDataSegment = 0x1000;
