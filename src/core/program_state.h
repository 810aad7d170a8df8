// The program state: the program-wide variables every screen shares. One owner (this
// structure); each screen reads and changes the fields it owns. The settings that PRX.CFG keeps
// (colours, label format, printer options, the default record) have structures of their own
// beside it in core/, and program_state_reset returns all of them, and the toolkit's state, to
// the start-up state, so each test starts from a fresh program.
#pragma once
#include <cstdint>
#include <string>

#include "core/mailing_list.h"

struct AppState {
    int raw_mode = 1;                // 1 while no mailing-list file is loaded
    char current_file_name[9] = {};  // loaded file without extension
    int record_count = 0;            // records of the loaded file, header excluded
    int active_index = 0;            // key number 0-3 ordering browsing
    uint8_t working_record[kRecordLength] = {};
    uint8_t key_buffer[16] = {};
    uint16_t data_length = kRecordLength;
    int last_status = 0;
    std::string start_directory;
    char program_directory[81] = {};
    uint8_t list_position_block[128] = {};
};

AppState& app();

// Every program-wide structure back to its start-up value: the program state, the settings
// (colours, label format, printer options, default record), the hooks the program's start
// installs (the status panel's redraw, the settings file, the list file hooks) and the toolkit
// (window stack, heap, video state, the screens' keys and help, menu hooks). The record
// manager's open files are not touched: a caller that opened files stops the record manager
// first.
void program_state_reset();
// A subsystem's own program-wide state joins the one reset: its reset runs first in
// program_state_reset (before the heap is given back, so it may free what it holds). The
// program's wiring place (shell/program_hooks.h) installs them; installing one again changes
// nothing, and the resets stay installed through program_state_reset. At most eight.
using StateReset = void (*)();
bool program_state_reset_install(StateReset reset);
