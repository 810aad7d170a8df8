// What export and import share: the file-name prompt, the record-manager calls on the loaded
// list, putting the list's position back on a record, and the count shown while a long job
// runs.
#pragma once
#include <cstdint>
#include <string>

#include "core/list_call.h"

// Asks `label` on the prompt row for a name of up to 8 characters and appends the format's
// extension. 1 with the DOS name in `name`; 0 when nothing was typed; -1 when the name was
// refused (a wildcard, a path, a blank, anything that is not a plain DOS name), after its
// message ("INVALID FILE NAME") has been shown.
int ask_transfer_file_name(const char* label, int format, std::string& name);

// The way back to a place remember_list_place (core/list_call.h) kept. Makes the record at `place` the list's position under `index`, read into the working record
// (and its key into key_buffer); when it cannot be reached under `index` (not in that index,
// gone), the first contact of the index. The status of the last call.
int return_to_position(const ListPlace& place, int index);

// True at most about four times a second of the PC clock: when a long job's count is due to be
// shown again. The first call after construction is not due.
class ProgressTicks {
public:
    ProgressTicks();
    bool due();

private:
    uint32_t last_;
    unsigned calls_ = 0;  // the tick count is read at one call in kCallsPerTickLook
};

// "Records exported : N" on the prompt row, and the row cleared again.
void show_export_count(long count);
void clear_prompt_row();
