// The print jobs: copies of one record, the records of one key value, the whole list.
//
// Invariants:
//   1. A row is printed only with slot 0 holding a record that was read (or the working record
//      copied); a slot whose read failed, for whatever status, is marked empty and not printed.
//   2. The job's reads go through its own position block; the program's list position block,
//      working record and key buffer are never written.
//   3. Nothing is sent to the printer before there is a row to print.
#include "labels/print_jobs.h"

#include <cstring>

#include "core/label_format.h"
#include "core/list_call.h"
#include "core/list_handle.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/printer_ready.h"
#include "core/program_state.h"
#include "labels/label_row.h"
#include "platform/keyed/record_manager.h"
#include "tui/field_input.h"
#include "tui/keys.h"
#include "tui/printer_services.h"
#include "tui/screen.h"
#include "tui/video.h"

namespace {

constexpr int kYellow = 14, kBlack = 0, kWhite = 15, kLightCyan = 11;
constexpr int kNoticeRow = 20, kNoticeColumn = 23, kNoticeWidth = 40;
constexpr int kPromptRow = 22;
constexpr int kCountColumn = 10, kCountDigits = 3, kCountClearWidth = 70;
constexpr int kStopColumn = 30, kStopClearWidth = 20;

void clear_cells(int row, int column, int count) {
    set_cursor(row, column);
    put_cells(count, ' ', kLightCyan, kBlack);
}

bool valid_index(int index) { return index >= 0 && index < kIndexCount; }

// The key of `record` under `index` compared with the typed value as text, no further than
// the key's length.
bool key_matches(const uint8_t* record, int index, const char* value) {
    return std::strncmp(reinterpret_cast<const char*>(index_key(record, index)), value,
                        static_cast<size_t>(kIndexes[index].length)) == 0;
}

// The loaded list, opened once more read-only for one job on a handle of its own (closed when
// the job ends, however it ends), and the record a job that starts after the current record
// reads first.
class JobReader {
public:
    explicit JobReader(int index) { list_.open(app().current_file_name, index); }

    int open_status() const { return list_.is_open() ? kStatusOk : list_.status(); }

    int first(uint8_t* record) { return take_pending(record) ? kStatusOk : list_.first(record); }
    int next(uint8_t* record) { return take_pending(record) ? kStatusOk : list_.next(record); }

    int read_equal(const char* value, uint8_t* record) {
        return list_.find_equal(
            value, strnlen(value, static_cast<size_t>(kIndexes[list_.index()].length)), record);
    }

    // Puts the job's position on the record the list's position stands on, so that the next
    // read gives the record after it. When that record cannot be reached under the index (the
    // list's position is lost, or stands on a record the index does not hold), the job goes
    // on from the first record whose key comes after the working record's.
    void start_after_current() {
        uint8_t record[kRecordLength] = {};
        if (list_.go_to(remember_list_place(), record) == kStatusOk) return;
        const int index = list_.index();
        has_pending_ =
            list_.find_after(index_key(app().working_record, index),
                             static_cast<size_t>(kIndexes[index].length), pending_) == kStatusOk;
    }

private:
    bool take_pending(uint8_t* record) {
        if (!has_pending_) return false;
        has_pending_ = false;
        std::memcpy(record, pending_, sizeof pending_);
        return true;
    }

    ListHandle list_;
    uint8_t pending_[kRecordLength] = {};
    bool has_pending_ = false;
};

// One job over the list: the row, the reader, the key value and the status of the last read.
struct ListJob {
    explicit ListJob(int index) : index(index), reader(index) {}
    const LabelFormat& format = label_format();
    int index;
    JobReader reader;
    LabelRow row;
    char key_value[kLongestKey + 1] = {};
    int last_status = kStatusOk;
    const uint8_t* last_read = nullptr;  // the slot the last read went into
};

int labels_across(const LabelFormat& format) {
    return format.lines_per_label == kRotaryCard ? 1 : row_labels_across(format);
}

// Fills slots 1 up to labels across with the next records. A slot is empty when its read
// fails (end of file or any other status) or, unless `all`, when its key is not the key value;
// the first empty slot ends the filling. Returns the empty flag of the last slot tried.
bool fill_row_slots(ListJob& job, bool all) {
    const int across = labels_across(job.format);
    bool empty = false;
    for (int k = 1; k < across; ++k) {
        uint8_t* slot = job.row.slots[k];
        job.last_status = job.reader.next(slot);
        job.last_read = slot;
        empty =
            job.last_status != kStatusOk || (!all && !key_matches(slot, job.index, job.key_value));
        job.row.empty[k] = empty;
        if (empty) break;
    }
    return empty;
}

// A key typed during the job is read; Esc and Yes to "Stop Printing ? " stop it. Other keys are
// dropped.
bool stop_requested() {
    if (!key_waiting()) return false;
    int code = 0;
    const int extended = read_key(code);
    return extended == 0 && code == key::kEscape && ask_stop_printing() == 1;
}

bool last_read_matches(const ListJob& job) {
    return job.last_read && key_matches(job.last_read, job.index, job.key_value);
}

void read_failed(int status) {
    if (status != kStatusOk && status != kStatusEndOfFile) error_box(status);
}

}  // namespace

void show_printing() {
    print_at(kNoticeRow, kNoticeColumn, kWhite, kBlack, "Printing...  Press ");
    print_at(kNoticeRow, kNoticeColumn + 19, kLightCyan, kBlack, "Esc");
    print_at(kNoticeRow, kNoticeColumn + 22, kWhite, kBlack, " to stop.");
}

void clear_printing_notice() { clear_cells(kNoticeRow, kNoticeColumn, kNoticeWidth); }

int ask_stop_printing() {
    print_at(kPromptRow, kStopColumn, kYellow, kBlack, "Stop Printing ? ");
    // Only a key typed after the question appears answers it.
    flush_keys();
    int value = 0;
    const int answer = yes_no_input(value, 1, kLightCyan, kBlack, 0);
    clear_cells(kPromptRow, kStopColumn, kStopClearWidth);
    return answer == 1 ? 1 : 0;
}

namespace {

// The copies' rows after the first carriage return; cut short by the user or not.
PrintoutEnd print_copy_rows(const LabelFormat& format, int rows) {
    LabelRow row;
    for (auto& slot : row.slots) std::memcpy(slot, app().working_record, kRecordLength);
    for (int r = 0; r < rows; ++r) {
        if (stop_requested()) return PrintoutEnd::kCutShort;
        if (print_label_row(format, row) == kPrintEnded) return PrintoutEnd::kCutShort;
    }
    return PrintoutEnd::kFinished;
}

PrintoutEnd print_key_rows(ListJob& job) {
    uint8_t* first = job.row.slots[0];
    const int across = labels_across(job.format);
    printer_cr();
    if (across > 1) fill_row_slots(job, false);
    if (print_label_row(job.format, job.row) == kPrintEnded) return PrintoutEnd::kCutShort;
    // A failed read (other than the end of the list) is shown whatever its slot holds.
    while (job.last_status != kStatusEndOfFile &&
           (job.last_status != kStatusOk || last_read_matches(job))) {
        if (stop_requested()) return PrintoutEnd::kCutShort;
        if (job.last_status != kStatusOk) {
            read_failed(job.last_status);
            return PrintoutEnd::kFinished;
        }
        job.last_status = job.reader.next(first);
        job.last_read = first;
        if (job.last_status != kStatusOk || !last_read_matches(job)) continue;
        if (across > 1) fill_row_slots(job, false);
        if (print_label_row(job.format, job.row) == kPrintEnded) return PrintoutEnd::kCutShort;
    }
    return PrintoutEnd::kFinished;
}

PrintoutEnd print_all_rows(ListJob& job) {
    uint8_t* first = job.row.slots[0];
    const int across = labels_across(job.format);
    if (across > 1) fill_row_slots(job, true);
    bool waiting = true;
    while (job.last_status != kStatusEndOfFile) {
        if (stop_requested()) return PrintoutEnd::kCutShort;
        if (job.last_status != kStatusOk) {
            read_failed(job.last_status);
            return PrintoutEnd::kFinished;
        }
        if (print_label_row(job.format, job.row) == kPrintEnded) return PrintoutEnd::kCutShort;
        job.last_status = job.reader.next(first);
        waiting = job.last_status == kStatusOk;
        if (waiting && across > 1) fill_row_slots(job, true);
    }
    // The filling ran into the end of the list: the last, partly filled row.
    if (waiting && print_label_row(job.format, job.row) == kPrintEnded)
        return PrintoutEnd::kCutShort;
    return PrintoutEnd::kFinished;
}

}  // namespace

void print_copies() {
    print_at(kPromptRow, kCountColumn, kYellow, kBlack, "Number of Labels : ");
    int count = 0;
    cursor_on();
    number_input(kCountDigits, count, 1, 1, 0, 0);
    cursor_off();
    clear_cells(kPromptRow, kCountColumn, kCountClearWidth);

    const LabelFormat& format = label_format();
    const int across = labels_across(format);
    const int rows = count <= 0 ? 0 : (count + across - 1) / across;
    if (rows == 0) return;

    printer_cr();
    show_printing();
    printer_job_done(print_copy_rows(format, rows));
    clear_printing_notice();
}

int print_by_key(int index, const char* value) {
    if (!valid_index(index) || !value) return 1;
    ListJob job(index);
    if (job.reader.open_status() != kStatusOk) {
        error_box(job.reader.open_status());
        return 1;
    }
    std::strncpy(job.key_value, value, kLongestKey);
    uint8_t* first = job.row.slots[0];
    job.last_status = job.reader.read_equal(job.key_value, first);
    job.last_read = first;
    if (job.last_status != kStatusOk || !last_read_matches(job)) return 1;
    printer_job_done(print_key_rows(job));
    return 1;
}

int print_all() {
    AppState& a = app();
    const int index = valid_index(a.active_index) ? a.active_index : kIndexLastName;
    ListJob job(index);
    if (job.reader.open_status() != kStatusOk) {
        error_box(job.reader.open_status());
        return 0;
    }
    const bool from_current = ask_yes_no("Start from Current Record ? ") == 1;
    show_printing();
    uint8_t* first = job.row.slots[0];
    if (from_current) {
        std::memcpy(first, a.working_record, kRecordLength);
        job.reader.start_after_current();
        job.last_status = kStatusOk;
    } else {
        job.last_status = job.reader.first(first);
        if (job.last_status != kStatusOk) {
            read_failed(job.last_status);
            return 0;
        }
    }
    printer_job_done(print_all_rows(job));
    return 1;
}
