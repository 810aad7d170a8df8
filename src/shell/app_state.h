// The application state: the program-wide variables of the shell. One owner (this structure);
// the other modules read and change the fields their screens own.
#pragma once
#include <cstdint>
#include <string>

#include "store/mailing_list.h"

struct AppState {
    int raw_mode = 1;                       // 1 while no mailing-list file is loaded
    char current_file_name[9] = {};         // loaded file without extension
    int record_count = 0;                   // records of the loaded file, header excluded
    int active_index = 0;                   // key number 0-3 ordering browsing
    uint8_t working_record[kRecordLength] = {};
    uint8_t saved_record[kRecordLength] = {};
    uint8_t default_record[kRecordLength] = {};
    uint8_t key_buffer[16] = {};
    uint16_t data_length = kRecordLength;
    int last_status = 0;
    int help_context = 0;                   // 0 MODIFY, 1 colour screen, 2 defaults form
    int memo_mode = 0;
    std::string start_directory;
    char program_directory[81] = {};
    uint8_t list_position_block[128] = {};
    uint8_t memo_position_block[128] = {};
};

AppState& app();
void app_reset();
