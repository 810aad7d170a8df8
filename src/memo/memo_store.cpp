// The memo store: the memo file of the loaded list, the memo buffer and the memo list.
#include "memo/memo_store.h"

#include <cstdio>
#include <cstring>

#include "core/colours.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_state.h"
#include "platform/host/little_endian.h"
#include "platform/keyed/record_manager.h"
#include "tui/dos_services.h"
#include "tui/heap.h"
#include "tui/screen.h"
#include "tui/window.h"

namespace {

constexpr int8_t kMemoKey = 0;
constexpr int8_t kOpenNormal = 1;
constexpr int8_t kCreateKeepExisting = -1;
constexpr int kKeyBufferSize = 64;  // the file name for open and create, the 15-byte key

// The memo file's creation settings: fixed part 51 bytes, page size 512, one key (the To
// field: position 1, length 15, duplicates allowed), variable-length records with blank
// truncation.
//   OFFSET SIZE VALUE
//        0    2 51 record length
//        2    2 512 page size
//        4    2 1 number of keys
//       10    2 3 file flags: variable length (1), blank truncation (2)
//       16    2 1 key 0 position
//       18    2 15 key 0 length
//       20    2 1 key 0 flags: duplicates
// Every other byte zero.
constexpr int kCreationSize = 32;
void build_memo_file_spec(uint8_t spec[kCreationSize]) {
    std::memset(spec, 0, kCreationSize);
    auto put16 = [spec](int offset, int value) {
        le::write16(spec + offset, static_cast<uint16_t>(value));
    };
    put16(0, kMemoFixedLength);
    put16(2, kPageSize);
    put16(4, 1);
    put16(10, 3);
    put16(16, 1);
    put16(18, kMemoTo.size - 1);
    put16(20, 1);
}

// The memo error box: one line of 46 columns at row 12, column 18, double border.
constexpr int kBoxRow = 12, kBoxColumn = 18, kBoxColumns = 46;
constexpr int kBoxText = 15, kBoxBorder = 14, kBoxTitle = 10, kBoxBackground = 4;
constexpr int kCountRow = 0, kCountColumn = 72, kCountColour = 14;

MemoState g_memo;

int memo_call(int operation, void* data, uint16_t length) {
    uint8_t key[kKeyBufferSize] = {};
    return record_call(operation, g_memo.position_block, data, length, key, kMemoKey);
}

// The record manager's position of the memo file's current record into `position`.
int current_position(uint32_t& position) {
    uint8_t bytes[4] = {};
    const int status = memo_call(kOpGetPosition, bytes, sizeof bytes);
    if (status == kStatusOk) position = le::read32(bytes);
    return status;
}

// Get direct: the record at the position into `record` (kMemoRecordLength bytes), which also
// becomes the memo file's current record. Bytes past a shorter stored record are zero.
int read_at(uint32_t position, uint8_t* record) {
    std::memset(record, 0, kMemoRecordLength);
    le::write32(record, position);
    uint16_t length = kMemoRecordLength;
    uint8_t key[kKeyBufferSize] = {};
    const int status =
        record_call(kOpGetDirect, g_memo.position_block, record, length, key, kMemoKey);
    if (status != kStatusOk) return status;
    if (length < kMemoRecordLength) std::memset(record + length, 0, kMemoRecordLength - length);
    return kStatusOk;
}

// The first memo of the name (get equal) or the next one (get next), into the memo buffer.
int read_listed(int operation, const uint8_t* name) {
    uint8_t* buffer = g_memo.buffer;
    uint8_t key[kKeyBufferSize] = {};
    std::memcpy(key, name, kLast.size);
    uint16_t length = kMemoRecordLength;
    uint8_t record[kMemoRecordLength] = {};
    const int status = record_call(operation, g_memo.position_block, record, length, key, kMemoKey);
    if (status != kStatusOk) return status;
    std::memcpy(buffer, record, kMemoRecordLength);
    memo_clear_trailing_lines(buffer);
    memo_force_terminators(buffer);
    return kStatusOk;
}

// The recipient's name as the list compares it: the 16 bytes of the Last name field, cut at
// its NUL.
bool addressed_to(const uint8_t* record, const uint8_t* last_name) {
    return std::strncmp(field_text(record, kMemoTo), reinterpret_cast<const char*>(last_name),
                        kMemoTo.size) == 0;
}

}  // namespace

MemoState& memo_state() { return g_memo; }

void memo_state_reset() {
    memo_list_free();
    g_memo = MemoState{};
}

int memo_file_open() {
    const AppState& a = app();
    char manager_name[kManagerNameSize];
    memo_manager_name(a.current_file_name, manager_name);
    if (!file_exists(memo_file_name(a.current_file_name).c_str())) {
        uint8_t spec[kCreationSize];
        build_memo_file_spec(spec);
        uint8_t key[kKeyBufferSize] = {};
        std::memcpy(key, manager_name, sizeof manager_name);
        uint16_t length = kCreationSize;
        const int status =
            record_call(kOpCreate, g_memo.position_block, spec, length, key, kCreateKeepExisting);
        // 59: the file appeared since it was looked for; it is opened as it stands.
        if (status != kStatusOk && status != kStatusFileExists)
            error_box_file(status, memo_file_name(app().current_file_name).c_str());
    }
    uint8_t key[kKeyBufferSize] = {};
    std::memcpy(key, manager_name, sizeof manager_name);
    uint16_t length = kMemoRecordLength;
    const int status =
        record_call(kOpOpen, g_memo.position_block, nullptr, length, key, kOpenNormal);
    if (status != kStatusOk) error_box(status);
    return 1;
}

void memo_file_close() {
    const int status = memo_call(kOpClose, nullptr, 0);
    // A file that did not open was reported when it failed to.
    if (status != kStatusOk && status != kStatusNoOpen) error_box(status);
}

void memo_file_release() { memo_call(kOpClose, nullptr, 0); }

int memo_list_build() {
    g_memo.count = 0;
    uint8_t name[kLast.size];
    std::memcpy(name, app().working_record + kLast.offset, kLast.size);
    name[kLast.size - 1] = 0;

    int status = read_listed(kOpGetEqual, name);
    if (status == kStatusKeyNotFound || status == kStatusEndOfFile) return 1;
    while (status == kStatusOk && addressed_to(g_memo.buffer, name)) {
        uint32_t position = 0;
        status = current_position(position);
        if (status != kStatusOk) break;
        if (memo_entry_add(position, g_memo.buffer) != 1) return -1;
        ++g_memo.count;
        status = read_listed(kOpGetNext, name);
    }
    if (status != kStatusOk && status != kStatusEndOfFile) error_box(status);
    return 1;
}

int memo_read(uint32_t position) {
    uint8_t record[kMemoRecordLength];
    const int status = read_at(position, record);
    if (status != kStatusOk) {
        error_box(status);
        std::memset(g_memo.buffer, 0, kMemoRecordLength);
        return 0;
    }
    std::memcpy(g_memo.buffer, record, kMemoRecordLength);
    std::memcpy(g_memo.stored, record, kMemoRecordLength);
    memo_clear_trailing_lines(g_memo.buffer);
    memo_force_terminators(g_memo.buffer);
    return 1;
}

namespace {

// Another run changed or deleted the memo being saved: said in words, and the typed memo
// becomes a new one, so the next save stores it beside the other run's version.
void refuse_lost_update(bool changed) {
    error_box_text(changed ? "Memo changed by another run: F2 saves it as new"
                           : "Memo deleted by another run: F2 saves it as new");
    g_memo.selected = nullptr;
    g_memo.new_memo = 1;
}

}  // namespace

int memo_write() {
    MemoState& m = g_memo;
    const bool insert = m.new_memo == 1 || m.selected == nullptr;
    uint8_t record[kMemoRecordLength];
    std::memcpy(record, m.buffer, kMemoRecordLength);
    memo_fill_trailing_lines(record);

    int status = kStatusOk;
    if (insert) {
        status = memo_call(kOpInsert, record, kMemoRecordLength);
    } else {
        // The update goes to the selected memo's own record, wherever the file stands, and only
        // while it is the memo this run read: the record manager refuses it too when another
        // run changes it between this read and the update.
        uint8_t current[kMemoRecordLength];
        status = read_at(m.selected->position, current);
        if (status == kStatusOk && std::memcmp(current, m.stored, kMemoRecordLength) != 0)
            status = kStatusRecordChanged;
        if (status == kStatusOk) status = memo_call(kOpUpdate, record, kMemoRecordLength);
        if (status == kStatusRecordChanged || status == kStatusInvalidRecordAddress) {
            refuse_lost_update(status == kStatusRecordChanged);
            return 0;
        }
    }
    if (status != kStatusOk) {
        error_box_file(status, memo_file_name(app().current_file_name).c_str());
        return 0;
    }

    uint32_t position = 0;
    status = current_position(position);
    if (status != kStatusOk) {
        // Saved, but without its position it cannot be listed before the list is built again.
        error_box(status);
        return 1;
    }
    if (insert) {
        if (memo_entry_add(position, m.buffer) == 1) ++m.count;
        memo_show_count();
        return 1;
    }
    std::memcpy(m.stored, record, kMemoRecordLength);
    m.selected->time = memo_time(m.buffer);
    if (std::strncmp(m.selected->subject, field_text(m.buffer, kMemoSubject),
                     sizeof m.selected->subject) == 0)
        return 1;
    // A new subject: the memo moves to the top of the list.
    if (memo_entry_add(m.selected->position, m.buffer) == 1) memo_entry_remove(m.selected);
    return 1;
}

int memo_delete(MemoEntry* entry) {
    if (entry == nullptr) return 0;
    uint8_t record[kMemoRecordLength];
    int status = read_at(entry->position, record);
    if (status == kStatusOk) status = memo_call(kOpDelete, record, kMemoRecordLength);
    if (status != kStatusOk) {
        error_box_file(status, memo_file_name(app().current_file_name).c_str());
        return 0;
    }
    memo_entry_remove(entry);
    if (g_memo.count > 0) --g_memo.count;
    memo_show_count();
    return 1;
}

int memo_entry_add(uint32_t position, const uint8_t* record) {
    auto* entry = static_cast<MemoEntry*>(heap_alloc(sizeof(MemoEntry)));
    if (entry == nullptr) {
        memo_error_box("Not Enough Memory");
        return -1;
    }
    std::memcpy(entry->to, field_text(record, kMemoTo), sizeof entry->to);
    entry->to[sizeof entry->to - 1] = '\0';
    std::memcpy(entry->subject, field_text(record, kMemoSubject), sizeof entry->subject);
    entry->subject[sizeof entry->subject - 1] = '\0';
    entry->time = memo_time(record);
    entry->position = position;
    entry->previous = nullptr;
    entry->next = g_memo.head;
    if (g_memo.head != nullptr) g_memo.head->previous = entry;
    g_memo.head = entry;
    return 1;
}

void memo_entry_remove(MemoEntry* entry) {
    if (entry == nullptr) return;
    if (entry->next != nullptr) entry->next->previous = entry->previous;
    if (entry->previous != nullptr) entry->previous->next = entry->next;
    else g_memo.head = entry->next;
    heap_free(entry);
    g_memo.selected = nullptr;
}

void memo_list_free() {
    MemoEntry* entry = g_memo.head;
    while (entry != nullptr) {
        MemoEntry* next = entry->next;
        heap_free(entry);
        entry = next;
    }
    g_memo.head = nullptr;
    g_memo.selected = nullptr;
}

void memo_show_count() {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", g_memo.count);
    print_at(kCountRow, kCountColumn, kCountColour, colours().memo_background, text);
}

void memo_error_box(const char* message) {
    cursor_off();
    OpenWindow box(window_open({.top = kBoxRow,
                                .left = kBoxColumn,
                                .rows = 1,
                                .columns = kBoxColumns,
                                .text_foreground = kBoxText,
                                .text_background = kBoxBackground,
                                .border_style = 2,
                                .border_foreground = kBoxBorder,
                                .border_background = kBoxBackground,
                                .top_title = {" ERROR ", kBoxTitle, kBoxBackground}}));
    if (!box) {
        // No memory for the window either: the shell's error box has a way without the heap.
        error_box_text(message);
    } else {
        const int length = static_cast<int>(std::strlen(message));
        window_goto(0, length < kBoxColumns ? (kBoxColumns - length) / 2 : 0);
        window_puts(box.get(), message);
        // The box is seen before it goes: keys typed ahead of it do not dismiss it.
        flush_keys();
        int code = 0;
        read_key(code);
        box.close();
    }
    cursor_on();
    g_memo.go_on = 0;
}
