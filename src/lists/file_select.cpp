// File selection and creation: the FILES sub-menu, the list of mailing-list files behind the
// FILES window, loading a file, creating a file with its header record and comment, changing
// the comment, and the way back to raw mode.
//
// Invariants:
//  1. When any of these operations returns, either the list is open on list_position_block and
//     raw_mode is 0, or no list is open and raw_mode is 1. Building the file list closes the
//     loaded list first, so every way out of the FILES window that does not load or create a
//     list drops to raw mode ("RAWMODE", a count of 0).
//  2. The header record is never left in the working record: a list without contacts shows an
//     empty record panel. Only the header-record helpers of the mailing list decide what a
//     header record is.
//  3. A file is deleted only when this code created it in this call and could not finish it,
//     or when the record manager confirms that nothing but its header record is left
//     (remove_empty_list): never on a count this program keeps.
//  4. Every call on a list file passes the record length 228; create and stat pass their
//     80-byte file specification. Each call has a length of its own, so a length one call
//     wrote back never becomes the next call's.
#include "lists/file_select.h"

#include <climits>
#include <cstring>

#include "core/colours.h"
#include "core/help_texts.h"
#include "core/list_call.h"
#include "core/list_file_hooks.h"
#include "core/list_handle.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_menu.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/browse.h"
#include "lists/record_form.h"
#include "lists/record_panel.h"
#include "platform/host/dos_names.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/interrupts.h"
#include "tui/dos_services.h"
#include "tui/heap.h"
#include "tui/menu.h"
#include "tui/video.h"

namespace {

constexpr const char* kFilesItems[] = {"Load a File ", "Change Comments ", "Raw Mode "};
constexpr const char* kListPattern = "*.PRX";
constexpr int kArchiveAttribute = 0x20;
constexpr int kSearchBufferSize = 46;  // the program's directory-search buffers
constexpr int kOpenNormal = 1;         // open's key number: an ordinary (read and write) open
constexpr int kCreateKeepExisting = -1;
constexpr int kNameLength = 8;
constexpr int kCommentLength = 40;
constexpr int kMessageExistingFile = 59;
constexpr int kMessageNoRecordsAdded = 58;

void show_failure(int status) {
    if (status != kStatusOk) error_box(status);
}

void close_list() {
    AppState& a = app();
    uint16_t length = kRecordLength;
    show_failure(
        record_call(kOpClose, a.list_position_block, a.working_record, length, a.key_buffer, 0));
}

// The header record stands for no contact: the panel shows an empty record instead.
void clear_if_header() {
    uint8_t* record = app().working_record;
    if (is_header_record(record)) std::memset(record, 0, kRecordLength);
}

int clamp_count(uint32_t count) {
    return count > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

// A typed list name must be a plain DOS file name of 1 to 8 characters: letters, digits and
// the punctuation DOS allows in names. No blank (the record manager's name terminator would
// cut the name short), no path, no drive, no extension, no wildcard.
bool plain_list_name(const char* name) {
    const size_t length = strnlen(name, kNameLength + 1);
    if (length == 0 || length > static_cast<size_t>(kNameLength)) return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter_or_digit =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letter_or_digit && c < 128 && std::strchr("!#$%&'()-@^_`{}~", c) == nullptr)
            return false;
    }
    return true;
}

// Shows a failure in the error box unless the same status was the last one shown while the
// list was built: a record manager that is not there, or a directory of files another program
// holds, gives one box rather than one for every file.
struct FailureReport {
    int last_shown = kStatusOk;
    void show(int status) {
        if (status == kStatusOk || status == last_shown) return;
        error_box(status);
        last_shown = status;
    }
};

// The name of a directory entry up to its "." (at most 8 characters).
void entry_name(const uint8_t* search_area, char out[13]) {
    const char* found = reinterpret_cast<const char*>(search_area + kSearchNameOffset);
    size_t n = 0;
    while (n < static_cast<size_t>(kNameLength) && n < 12 && found[n] != '\0' && found[n] != '.')
        ++n;
    std::memcpy(out, found, n);
    out[n] = '\0';
}

// Reads one list file into its entry: the comment of its header record and its contact count.
// The file is opened on a handle of its own and closed again.
void read_entry(FileEntry& entry, FailureReport& report) {
    ListHandle list;
    int status = list.open(entry.name, kIndexLastName, ListHandle::Access::kNormal);
    if (status != kStatusOk) {
        entry.status = status;
        report.show(status);
        return;
    }
    status = list.comment(entry.comment);
    if (status != kStatusOk) {
        report.show(status);
        // End of file: a file without any record, which has no comment and no contact.
        if (status != kStatusEndOfFile) entry.status = status;
    }
    status = list.count(entry.count);
    if (status != kStatusOk) {
        report.show(status);
        if (entry.status == kStatusOk) entry.status = status;
    }
}

// Links a new entry in so that the list stays in ascending order of name, byte by byte; equal
// names keep the order they were found in.
void insert_sorted(FileEntry*& first, FileEntry* entry) {
    if (first == nullptr || std::strcmp(entry->name, first->name) < 0) {
        entry->next = first;
        if (first != nullptr) first->previous = entry;
        first = entry;
        return;
    }
    FileEntry* after = first;
    while (after->next != nullptr && std::strcmp(after->next->name, entry->name) <= 0)
        after = after->next;
    entry->next = after->next;
    entry->previous = after;
    if (after->next != nullptr) after->next->previous = entry;
    after->next = entry;
}

void free_entries(FileEntry* first) {
    while (first != nullptr) {
        FileEntry* next = first->next;
        heap_free(first);
        first = next;
    }
}

// Builds the list of every "*.PRX" file in the program's directory; the search ends when
// find_next reports no more files (18). Stops early, with the entries made so far, when the
// heap has no room for another entry. A store that could not list its files (a server down, a
// catalog this login may not read) shows its status, and `listed` is false.
int build_file_list(FileEntry*& first, bool& listed) {
    first = nullptr;
    int count = 0;
    FailureReport report;
    listed = true;
    uint8_t search_area[kSearchBufferSize] = {};
    for (int found = find_first(kListPattern, kArchiveAttribute, search_area); found == 0;
         found = find_next(search_area)) {
        FileEntry* entry = static_cast<FileEntry*>(heap_alloc(sizeof(FileEntry)));
        if (entry == nullptr) break;
        entry_name(search_area, entry->name);
        insert_sorted(first, entry);
        read_entry(*entry, report);
        ++count;
    }
    if (const int status = machine::dos_search_listing_status()) {
        report.show(status);
        listed = false;
    }
    return count;
}

// Creates the list file named by current_file_name with its header record, runs the comment
// prompt and Add, and deletes the file again when it received no contact.
void create_list_file() {
    AppState& a = app();
    char manager_name[kManagerNameSize];
    list_manager_name(a.current_file_name, manager_name);
    const std::string file_name = list_file_name(a.current_file_name);

    // Create keeps a file that appeared since the name was checked (message 59), so a list
    // another program has just made is never replaced by an empty one.
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    uint16_t length = kFileSpecSize;
    int status = record_call(kOpCreate, a.list_position_block, spec, length, manager_name,
                             kCreateKeepExisting);
    if (status != kStatusOk) {
        list_error_box(status);
        drop_to_raw_mode();
        return;
    }

    length = kRecordLength;
    status = record_call(kOpOpen, a.list_position_block, a.working_record, length, manager_name,
                         kOpenNormal);
    if (status != kStatusOk) {
        list_error_box(status);
        delete_file(file_name.c_str());
        drop_to_raw_mode();
        return;
    }

    make_header_record(a.working_record, "");
    std::memset(a.key_buffer, 0, sizeof a.key_buffer);
    a.active_index = kIndexLastName;
    status = list_call(kOpInsert, kIndexLastName);
    if (status != kStatusOk) {
        list_error_box(status);
        close_list();
        delete_file(file_name.c_str());
        drop_to_raw_mode();
        return;
    }

    list_file_created(a.current_file_name);
    change_comment();
    a.raw_mode = 0;
    a.record_count = 0;
    show_file_name(a.current_file_name);
    show_search_index();
    show_record_count();

    add_records();

    if (a.record_count == 0 && remove_empty_list() == 1) error_box(kMessageNoRecordsAdded);
}

}  // namespace

void drop_to_raw_mode() {
    AppState& a = app();
    a.raw_mode = 1;
    show_file_name("RAWMODE");
    a.record_count = 0;
    show_record_count();
    std::memset(a.working_record, 0, kRecordLength);
    show_record_panel();
}

int list_contact_count(uint32_t& contacts) {
    ListHandle list;
    if (int status = list.open(app().current_file_name, kIndexLastName)) return status;
    return list.count(contacts);
}

int recount_loaded_list() {
    uint32_t contacts = 0;
    const int status = list_contact_count(contacts);
    if (status == kStatusOk) app().record_count = clamp_count(contacts);
    return status;
}

int remove_empty_list() {
    AppState& a = app();
    uint32_t contacts = 0;
    const int status = list_contact_count(contacts);
    if (status != kStatusOk) {
        error_box(status);
        return 0;
    }
    if (contacts > 0) {
        // Another program has added contacts meanwhile: the list stays, on its first contact.
        a.record_count = clamp_count(contacts);
        show_record_count();
        list_first_contact(a.active_index);
        clear_if_header();
        show_record_panel();
        return 0;
    }
    return delete_loaded_list();
}

int delete_loaded_list() {
    close_list();
    const int error = delete_file(list_file_name(app().current_file_name).c_str());
    if (error == 0) list_file_deleted(app().current_file_name);
    drop_to_raw_mode();
    if (error == 0) return 1;
    // Another program goes on with the list (its contacts would be lost with the file).
    error_box(error == dos::kErrorSharingViolation ? kStatusFileBusy : kStatusAccessDenied);
    return 0;
}

void files_menu() {
    AppState& a = app();
    const int choice = program_menu(kFilesItems, 3, " FILES ", kHelpFiles);
    switch (choice) {
        case 0: files_list(); break;
        case 1:
            if (a.raw_mode == 0) change_comment();
            break;
        case 2:
            if (a.raw_mode == 0) {
                close_list();
                show_file_name("RAWMODE");
                a.raw_mode = 1;
            }
            break;
        default: break;
    }
}

void files_list() {
    if (app().raw_mode == 0) close_list();
    // The entries go back to the heap however the window is left.
    struct EntryList {
        FileEntry* first = nullptr;
        ~EntryList() { free_entries(first); }
    } list;
    bool listed = true;
    const int count = build_file_list(list.first, listed);
    if (count == 0) {
        // Lists that could not be listed may well be there: no new list is offered then.
        if (listed) new_file();
        else drop_to_raw_mode();
        return;
    }
    FileEntry* chosen = nullptr;
    const FilesChoice choice = files_window(list.first, count, chosen);
    FileEntry entry{};
    if (chosen != nullptr) entry = *chosen;
    free_entries(list.first);
    list.first = nullptr;
    switch (choice) {
        case FilesChoice::Load: load_file(entry); break;
        case FilesChoice::NewFile: new_file(); break;
        case FilesChoice::NoWindow: drop_to_raw_mode(); break;
    }
    show_record_panel();
}

void load_file(const FileEntry& entry) {
    AppState& a = app();
    std::memset(a.current_file_name, 0, sizeof a.current_file_name);
    std::memcpy(a.current_file_name, entry.name, strnlen(entry.name, kNameLength));
    char manager_name[kManagerNameSize];
    list_manager_name(a.current_file_name, manager_name);

    uint16_t length = kRecordLength;
    int status = record_call(kOpOpen, a.list_position_block, a.working_record, length, manager_name,
                             kOpenNormal);
    a.last_status = status;
    if (status != kStatusOk) {
        error_box(status);
        drop_to_raw_mode();
        return;
    }
    std::memset(a.key_buffer, 0, sizeof a.key_buffer);
    a.active_index = kIndexLastName;

    // Counted again now the list is open: another run may have added or removed contacts
    // since the window was built, or the list could not be read then.
    status = recount_loaded_list();
    if (status != kStatusOk) {
        error_box(status);
        close_list();
        drop_to_raw_mode();
        return;
    }

    status = list_call(kOpGetFirst, kIndexLastName);
    if (status != kStatusOk) {
        error_box(status);
        close_list();
        drop_to_raw_mode();
        return;
    }
    // The first record is the header; a file without one starts with its first contact.
    if (is_header_record(a.working_record)) {
        show_failure(list_call(kOpGetNext, kIndexLastName));
        clear_if_header();
    }

    a.raw_mode = 0;
    show_file_name(a.current_file_name);
    show_search_index();
    show_record_count();
}

void new_file() {
    AppState& a = app();
    prompt_line("File Name : ", kNameLength, a.current_file_name, 1);
    a.current_file_name[kNameLength] = '\0';
    if (a.current_file_name[0] != '\0') {
        if (!plain_list_name(a.current_file_name)) {
            error_box(kStatusInvalidFileName);
        } else if (file_exists(list_file_name(a.current_file_name).c_str())) {
            error_box(kMessageExistingFile);
        } else {
            create_list_file();
            return;
        }
    }
    drop_to_raw_mode();
}

void change_comment() {
    AppState& a = app();
    const int kept_index = a.active_index;
    uint8_t kept_record[kRecordLength];
    std::memcpy(kept_record, a.working_record, kRecordLength);
    const ListPlace kept_place = remember_list_place();

    int status = list_call(kOpGetFirst, kIndexLastName);
    if (status != kStatusOk) {
        error_box(status);
        a.active_index = kept_index;
        return;
    }
    // A file without a header record has no comment to change; its first contact's Notes
    // are left alone.
    if (!is_header_record(a.working_record)) {
        error_beep();
        std::memcpy(a.working_record, kept_record, kRecordLength);
        a.active_index = reposition_at(kept_place, kept_index);
        show_record_panel();
        return;
    }

    char* comment = field_text(a.working_record, kNotes);
    comment[kCommentLength] = '\0';
    prompt_line("New File Comment : ", kCommentLength, comment, 0);
    show_failure(list_call(kOpUpdate, kIndexLastName));

    a.active_index = kept_index;
    if (kept_index == kIndexLastName) {
        // The key buffer holds the header record's Last key: the first contact follows it.
        if (list_call(kOpGetEqual, kIndexLastName) == kStatusOk &&
            is_header_record(a.working_record))
            list_call(kOpGetNext, kIndexLastName);
    } else {
        // Under the other indexes the record current before is current again.
        std::memcpy(a.working_record, kept_record, kRecordLength);
        a.active_index = reposition_at(kept_place, kept_index);
    }
    clear_if_header();
    show_record_panel();
}
