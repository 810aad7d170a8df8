// The memo store: the memo file beside the loaded list (same name, extension .NTE), the memo
// buffer and the memo list, the in-memory list of the memos addressed to the current recipient.
//
// Invariants:
//  1. The memo list runs from the newest entry (the head) to the oldest through `next`;
//     `previous` mirrors it. memo_count is the number of entries, 0-300 in use (the save
//     command refuses a new memo at 300).
//  2. An entry's position is the record manager's physical position of its own record; a
//     delete or an update reaches that record by it (get direct), whatever record the memo file
//     was last positioned on.
//  3. The memo buffer is a sound record after every read: lines past the stored ones empty, and
//     the To, Subject and line terminators in place, whatever another program wrote.
//  4. A save or a delete that the record manager refused leaves the list, the count and the
//     memo buffer as they were.
#pragma once
#include <cstdint>

#include "memo/memo_record.h"
#include "platform/keyed/record_manager.h"

constexpr int kMemoLimit = 300;

struct MemoEntry {
    char to[16];
    char subject[31];
    uint32_t time;
    uint32_t position;
    MemoEntry* next;      // the next older entry
    MemoEntry* previous;  // the next newer entry
};

struct MemoState {
    // The memo file of the loaded list, open on it while the editor runs (MemoVisit). A reset
    // forgets it: the file is closed first.
    uint8_t position_block[kPositionBlockSize] = {};
    uint8_t buffer[kMemoRecordLength] = {};  // the memo being edited
    MemoEntry* head = nullptr;               // the newest entry
    int count = 0;                           // entries in the list
    MemoEntry* selected = nullptr;           // the entry whose memo the buffer holds
    // The selected memo as this run last read or saved it, as stored: a save over it is
    // refused when the file holds anything else (another run changed or deleted it).
    uint8_t stored[kMemoRecordLength] = {};
    int new_memo = 1;  // 1: the buffer is a new memo (insert), 0: update
    int go_on = 1;     // the editor's continue flag
    // The editor's own state while it runs.
    int save_request = 0;  // 1: the edit pass ends by saving the memo
    int keep_text = 0;     // 1: a save failed, the next pass edits the same text again
    int line = 0;          // the memo line being edited, 0-49
    int row = 3;           // its screen row, 3-22
    int on_line = 0;       // 1 while a memo line (not the Subject) is being typed
    uint32_t clock = 0;    // the memo clock: set at start, on every save and every printout
};

MemoState& memo_state();
// Frees the list and puts every memo variable back to its start value; part of the program's
// one reset (program_state_reset), where the wiring place (shell/program_hooks.h) puts it.
void memo_state_reset();

// Creates the memo file of the loaded list when it is not there, then opens it on the memo
// position block. Failures are shown in the error box; always 1.
int memo_file_open();
void memo_file_close();
// Closes the memo file without a word: for a run that ends while the editor is open.
void memo_file_release();
// The memo list and count for the Last name of the working record: 1, or -1 when memory ran
// out (the memos found so far stay listed). A record-manager status other than end of file
// is shown in the error box and ends the list there.
int memo_list_build();
// Loads the memo at the position into the memo buffer: 1, or 0 when the read failed (shown in
// the error box; the buffer is then a new blank memo).
int memo_read(uint32_t position);
// Saves the memo buffer (insert for a new memo, update of the selected entry's record
// otherwise), keeps the list and count in step and shows the count: 1 when saved, 0 when the
// record manager refused (shown in the error box; nothing else changes).
int memo_write();
// Deletes the entry's record and the entry, shows the count: 1, or 0 when the record manager
// refused (shown in the error box; the entry stays).
int memo_delete(MemoEntry* entry);
// Puts a new entry for the record at the position at the head of the list: 1, or -1 after
// "Not Enough Memory" in the memo error box.
int memo_entry_add(uint32_t position, const uint8_t* record);
// Unlinks and frees the entry; the selected entry becomes none.
void memo_entry_remove(MemoEntry* entry);
void memo_list_free();
// The count at row 0, column 72 of the memo screen, "%2d" in yellow on the memo background.
void memo_show_count();
// Shows the message in the red memo error box until a key is pressed; the editor then ends
// after its current step.
void memo_error_box(const char* message);
