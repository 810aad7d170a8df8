// Import: one record added to the loaded list for each line of NAME.SDF, .MLR or .DEL.
//
// Invariants:
//  1. A value read from the file becomes a record only through the parsers, which write inside
//     the field slots; no byte of the file is ever a size, an index or a count.
//  2. A bad line (a NUL byte, more than a megabyte, an insert the record manager refuses) is
//     shown in the error box and loses nothing already in the list: Escape there ends the
//     import, any other key goes on with the next line.
//  3. The inserts go into the store in transactions of kLinesPerTransaction lines and one at
//     the end; record_count counts only records whose transaction is committed when the import
//     ends (a failed commit takes its lines off again and says how many).
//  4. The working record, and the list's position on it, are as they were before the import.
//  5. The import is one bulk load of the list: when the file may hold as many lines as the
//     list has records, the store builds the list's indexes once when the import ends instead
//     of at every insert. The batches still commit as in invariant 3.
#include "transfer/import_file.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/help_texts.h"
#include "core/label_format.h"
#include "core/list_call.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_menu.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "platform/host/text_charset.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/dos_stdio.h"
#include "platform/machine/machine.h"
#include "transfer/contact_reader.h"
#include "transfer/contact_values.h"
#include "transfer/transfer_files.h"
#include "transfer/transfer_formats.h"
#include "tui/dos_services.h"
#include "tui/keys.h"

namespace {

constexpr int kMessageCannotOpenImport = 54;
// Records a commit takes at a time: 10,000 makes a long import much faster than
// 1,000 does (the four indexes' pages are written once a commit), and a failed commit still
// loses only a known, bounded number of lines.
constexpr long kLinesPerTransaction = 10000;

constexpr const char* kImportItems[kImportFormatCount] = {"SDF ", "MailMerge ", "Delimited "};

// An import file open for reading; closed when it goes, however the import ends.
struct ReadStream {
    explicit ReadStream(FILE* s) : stream(s) {}
    ReadStream(const ReadStream&) = delete;
    ReadStream& operator=(const ReadStream&) = delete;
    ~ReadStream() {
        if (stream) std::fclose(stream);
    }
    FILE* stream;
};

// One import under way: the transaction of the lines not yet committed, the counts.
struct ImportRun {
    bool in_transaction = false;
    long pending = 0;         // records inserted since the last commit
    int lost = kStatusOk;     // the status that lost the list's store (the import ended on it)
    bool run_ending = false;  // a termination signal ended the import at a batch's commit
};

// An insert status after which no later line can be stored: the store is out of reach (a
// server lost, a disk failing) or the batch's transaction is broken.
bool store_lost(int status) {
    return status == kStatusIoError || status == kStatusTransactionError;
}

int list_transaction(int operation) {
    AppState& a = app();
    uint8_t data[kRecordLength] = {};
    uint8_t key[sizeof a.key_buffer] = {};
    uint16_t length = kRecordLength;
    return record_call(operation, a.list_position_block, data, length, key,
                       static_cast<int8_t>(a.active_index));
}

void begin_batch(ImportRun& run) {
    // A list the store cannot open a transaction on (read-only) takes each insert alone; the
    // inserts then report why they are refused.
    run.in_transaction = list_transaction(kOpBeginTransaction) == kStatusOk;
    run.pending = 0;
}

// Commits the lines of the batch. False when the commit failed: its status has been shown,
// with how many lines were not stored, and the count no longer holds them.
bool commit_batch(ImportRun& run) {
    if (!run.in_transaction) {
        run.pending = 0;
        return true;
    }
    run.in_transaction = false;
    const int status = list_transaction(kOpEndTransaction);
    if (status == kStatusOk) {
        run.pending = 0;
        return true;
    }
    AppState& a = app();
    a.record_count -= static_cast<int>(run.pending);
    error_box(status);
    char text[51];
    std::snprintf(text, sizeof text, "%ld lines were not stored", run.pending);
    error_box_text(text);
    run.pending = 0;
    return false;
}

// The import ended on a lost store: the batch under way is given up (its lines and the one
// that failed are not stored), said once with the status and how many lines.
void end_lost_batch(ImportRun& run) {
    if (run.in_transaction) list_transaction(kOpAbortTransaction);
    run.in_transaction = false;
    AppState& a = app();
    a.record_count -= static_cast<int>(run.pending);
    list_error_box(run.lost);
    char text[51];
    std::snprintf(text, sizeof text, "%ld lines were not stored", run.pending + 1);
    error_box_text(text);
    run.pending = 0;
}

// Shows a bad line; true when the user pressed Escape to end the import.
bool refuse_line(long line_number, const char* why) {
    // The box holds 50 characters: a longer text is cut there.
    char text[51];
    if (std::snprintf(text, sizeof text, "Line %ld %s: not imported", line_number, why) < 0)
        text[0] = '\0';
    return error_box_text(text) == key::kEscape;
}

// Inserts the record; true to go on with the next line.
bool insert_record(ImportRun& run, uint8_t* record) {
    AppState& a = app();
    uint8_t key[sizeof a.key_buffer] = {};
    uint16_t length = kRecordLength;
    const int status = record_call(kOpInsert, a.list_position_block, record, length, key,
                                   static_cast<int8_t>(a.active_index));
    a.last_status = status;
    if (store_lost(status)) {
        run.lost = status;
        return false;
    }
    if (status != kStatusOk) return error_box(status) != key::kEscape;
    ++a.record_count;
    ++run.pending;
    if (run.in_transaction && run.pending >= kLinesPerTransaction) {
        if (!commit_batch(run)) return false;
        // A termination signal (SIGTERM, SIGHUP) ends the import here, its batches whole; the
        // program then ends at its next wait.
        if (machine::run_end_requested()) {
            run.run_ending = true;
            return false;
        }
        begin_batch(run);
    }
    return true;
}

// True when the import ran to the end of the file; false when it ended at the user's Escape or
// at a failure.
bool import_contacts(ContactReader& reader, ImportRun& run) {
    uint8_t record[kRecordLength];
    ProgressTicks progress;
    int got = 0;
    while ((got = reader.next(record)) != 0) {
        if (got < 0) {
            error_box(kStatusIoError);
            return false;
        }
        if (got == 2) {
            if (refuse_line(reader.line(), reader.why())) return false;
            continue;
        }
        const bool go_on = insert_record(run, record);
        if (app().last_status != kStatusOk) ++reader.counts().refused;
        if (!go_on) return false;
        if (progress.due()) show_record_count();
    }
    return true;
}

// One line of words in the error box, at most the box's 50 characters.
__attribute__((format(printf, 1, 2))) void box_line(const char* format, ...) {
    char text[51];
    std::va_list values;
    va_start(values, format);
    if (std::vsnprintf(text, sizeof text, format, values) < 0) text[0] = '\0';
    va_end(values);
    error_box_text(text);
}

// What the import did beside the count, each in a box of its own: the values cut, the
// characters without a PC form, and, after an import that ran to its end, the lines refused
// (one the user ended with Escape has just shown its last one).
void show_import_counts(const ImportCounts& counts, bool to_the_end) {
    if (counts.cut > 0) {
        // The box holds 50 characters: the words take two boxes.
        box_line("%ld values were longer than their field", counts.cut);
        box_line("and were cut (first at line %ld, %s)", counts.first_cut_line,
                 field_caption(counts.first_cut_field));
    }
    if (counts.unconverted > 0)
        box_line("%ld characters had no PC form: shown as ?", counts.unconverted);
    if (to_the_end && counts.refused > 0) box_line("%ld lines were refused", counts.refused);
}

}  // namespace

void import_file(int format) {
    if (format < 0 || format >= kImportFormatCount) return;
    AppState& a = app();
    if (a.raw_mode == 1) return;
    std::string name;
    if (ask_transfer_file_name("Import File Name (no extension) : ", format, name) != 1) return;
    const ReadStream file(file_exists(name.c_str()) ? dos::dos_fopen(name.c_str(), "rb") : nullptr);
    bool readable = file.stream != nullptr;
    ReaderSettings settings;
    settings.format = format;
    settings.fields = selected_fields(label_format());
    if (readable)
        settings.charset = file_charset(file.stream, machine::text_files_charset(), readable);
    if (!readable) {
        error_box(kMessageCannotOpenImport);
        return;
    }
    const ListPlace place = remember_list_place();
    // Only a hint to the store: a list it cannot load in bulk (read-only) takes the inserts
    // one by one, and they say why they are refused.
    record_bulk_load(a.list_position_block, true, lines_expected(file.stream));
    ImportRun run;
    begin_batch(run);
    ContactReader reader(file.stream, settings);
    const bool to_the_end = import_contacts(reader, run);
    if (run.lost != kStatusOk) end_lost_batch(run);
    else commit_batch(run);
    // The records are stored; a list whose indexes could not be built now is still whole,
    // and the next open builds them. (After a lost store that is said already.)
    const int built = record_bulk_load(a.list_position_block, false);
    if (built != kStatusOk && run.lost == kStatusOk) error_box(built);
    show_record_count();
    return_to_position(place, a.active_index);
    if (!run.run_ending) show_import_counts(reader.counts(), to_the_end);
    redraw_main_screen();
}

void import_menu() {
    import_file(program_menu(kImportItems, kImportFormatCount, " IMPORT ", kHelpImportExport));
}
