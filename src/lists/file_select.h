// File selection and creation: the FILES sub-menu, the FILES window with the list of
// mailing-list files, loading, creating a file with its comment, changing a comment.
#pragma once
#include <cstdint>

// The FILES sub-menu of the main menu (a file is loaded or not).
void files_menu();
// Builds the list of "*.PRX" files and shows the FILES window (Enter loads, Esc creates a new
// file); with no file at all it goes straight to the new-file prompt. The raw-mode main menu's
// Files item and the FILES sub-menu's "Load a File" both come here.
void files_list();
void new_file();
void change_comment();

// One mailing-list file of the FILES window. Entries are taken from the program heap and kept
// in a doubly linked list in ascending order of name (byte by byte).
struct FileEntry {
    char name[13];     // the file name without extension, NUL-terminated
    int status;        // 0, or the status that kept the file from being opened or read
    uint32_t count;    // contacts: the record manager's total less the header record
    char comment[41];  // the header record's Notes
    FileEntry* next;
    FileEntry* previous;
};

// What the user did in the FILES window.
enum class FilesChoice { Load, NewFile, NoWindow };

// Shows the FILES window over the list of `count` entries and lets the user move the bar.
// Enter gives Load with `chosen` set to the entry under the bar, Esc gives NewFile; NoWindow
// when the window could not be opened. The window is closed again before it returns.
FilesChoice files_window(FileEntry* first, int count, FileEntry*& chosen);

// Loads the file of an entry: opens it, reads its first contact into the working record and
// leaves raw mode. A failure is shown in the error box and leaves raw mode set.
void load_file(const FileEntry& entry);

// The contacts of the loaded list as the record manager counts them (stat): its record total
// less the header record when the file has one. 0, or the failing status. Uses buffers of its
// own: the working record and the key buffer are left as they are.
int list_contact_count(uint32_t& contacts);
// RECORDS from the list's own count: app().record_count set from list_contact_count, or left
// as it was when the record manager cannot say (its status is returned).
int recount_loaded_list();

// The loaded list's file is closed and deleted from the disk, and the program is back in raw
// mode with an empty record panel, but only when the record manager confirms that nothing but
// the header record is left (1). Otherwise the list stays loaded with its count corrected, and
// a failing count is shown in the error box (0); a delete refused also gives 0.
int remove_empty_list();

// Closes the loaded list, deletes its file from the disk and drops to raw mode. A file the
// delete refuses (another program has the list open, or it is read-only) stays, and the error
// box says why. 1 when the file was deleted, 0 when it stays.
// REQUIRES: the record manager has just confirmed that nothing but the header record is left.
int delete_loaded_list();

// Back to raw mode after a list could not be loaded or created: no file open, "RAWMODE"
// shown, a count of 0, an empty working record in the record panel.
void drop_to_raw_mode();
