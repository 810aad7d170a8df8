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

#include <algorithm>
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
#include "platform/keyed/record_manager.h"
#include "platform/machine/dos_stdio.h"
#include "transfer/import_lines.h"
#include "transfer/transfer_files.h"
#include "transfer/transfer_formats.h"
#include "transfer/utf8_text.h"
#include "tui/dos_services.h"
#include "tui/keys.h"

namespace {

constexpr int kMessageCannotOpenImport = 54;
// Records a commit takes at a time: 10,000 makes a long import much faster than
// 1,000 does (the four indexes' pages are written once a commit), and a failed commit still
// loses only a known, bounded number of lines.
constexpr long kLinesPerTransaction = 10000;
constexpr char kEndOfData = 0x1A;  // DOS end of text
constexpr size_t kImportReadSize = 1 << 16;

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

// The character set of an import file, found by reading all of it once: UTF-8 when it starts
// with a byte-order mark (UTF-8, or UTF-16, which the line reader gives as UTF-8), or when it is
// valid UTF-8 and not plain ASCII.
struct FileCharset {
    bool readable = false;
    bool utf8 = false;
    bool byte_order_mark = false;
};

FileCharset file_charset(const std::string& name) {
    FileCharset found;
    const ReadStream file(dos::dos_fopen(name.c_str(), "rb"));
    FILE* stream = file.stream;
    if (!stream) return found;
    Utf8Check check;
    char chunk[1 << 16];
    bool first = true;
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        std::string_view bytes(chunk, got);
        if (first) {
            const ByteOrderMark mark = byte_order_mark(bytes);
            found.byte_order_mark = mark != ByteOrderMark::None;
            // The line reader gives UTF-16 text as UTF-8.
            if (mark == ByteOrderMark::Utf16Le || mark == ByteOrderMark::Utf16Be) break;
        }
        first = false;
        const size_t end = bytes.find(kEndOfData);
        check.feed(bytes.substr(0, end));
        if (end != std::string_view::npos || !check.valid()) break;
    }
    found.readable = !std::ferror(stream);
    found.utf8 = found.byte_order_mark || (check.valid() && check.non_ascii());
    return found;
}

// One import under way: the transaction of the lines not yet committed, the counts.
struct ImportRun {
    bool in_transaction = false;
    long pending = 0;      // records inserted since the last commit
    long unconverted = 0;  // characters that became "?"
};

int list_transaction(int operation) {
    AppState& a = app();
    uint8_t data[kRecordLength] = {};
    uint8_t key[sizeof a.key_buffer] = {};
    uint16_t length = kRecordLength;
    return record_call(operation, a.list_position_block, data, length, key,
                       static_cast<int8_t>(a.active_index));
}

// About how many lines the file holds, on the high side (a contact's line is hardly ever
// shorter than 16 bytes); the stream is left at its start.
uint32_t lines_expected(FILE* stream) {
    if (std::fseek(stream, 0, SEEK_END) != 0) return 0;
    const long bytes = std::ftell(stream);
    std::rewind(stream);
    if (bytes <= 0) return 0;
    return static_cast<uint32_t>(std::min<long>(bytes / 16, UINT32_MAX));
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
    if (status != kStatusOk) return list_error_box(status) != key::kEscape;
    ++a.record_count;
    ++run.pending;
    if (run.in_transaction && run.pending >= kLinesPerTransaction) {
        if (!commit_batch(run)) return false;
        begin_batch(run);
    }
    return true;
}

void import_lines(ImportReader& reader, int format, bool utf8, ImportRun& run) {
    std::string line, converted;
    bool too_long = false;
    long line_number = 0;
    uint8_t record[kRecordLength];
    ProgressTicks progress;
    int got = 0;
    while ((got = reader.next_line(line, too_long)) == 1) {
        ++line_number;
        std::string_view text = line;
        if (too_long) {
            if (refuse_line(line_number, "is over a megabyte")) return;
            continue;
        }
        if (utf8) {
            converted.clear();
            run.unconverted += static_cast<long>(utf8_to_cp437(text, converted));
            text = converted;
        }
        if (read_import_line(text, record, format) != 0) {
            if (refuse_line(line_number, "is not text")) return;
            continue;
        }
        if (!insert_record(run, record)) return;
        if (progress.due()) show_record_count();
    }
    if (got < 0) error_box(kStatusIoError);
}

}  // namespace

void import_file(int format) {
    if (format < 0 || format >= kImportFormatCount) return;
    AppState& a = app();
    if (a.raw_mode == 1) return;
    std::string name;
    if (ask_transfer_file_name("Import File Name (no extension) : ", format, name) != 1) return;
    const FileCharset charset = file_exists(name.c_str()) ? file_charset(name) : FileCharset{};
    const ReadStream file(charset.readable ? dos::dos_fopen(name.c_str(), "rb") : nullptr);
    if (!file.stream) {
        error_box(kMessageCannotOpenImport);
        return;
    }
    const ListPlace place = remember_list_place();
    // Only a hint to the store: a list it cannot load in bulk (read-only) takes the inserts
    // one by one, and they say why they are refused.
    record_bulk_load(a.list_position_block, true, lines_expected(file.stream));
    ImportRun run;
    begin_batch(run);
    {
        ImportReader reader(file.stream, kImportReadSize, format != kFormatSdf);
        import_lines(reader, format, charset.utf8, run);
    }
    commit_batch(run);
    // The records are stored; a list whose indexes could not be built now is still whole,
    // and the next open builds them.
    if (const int status = record_bulk_load(a.list_position_block, false)) error_box(status);
    show_record_count();
    return_to_position(place, a.active_index);
    if (run.unconverted > 0) {
        char text[51];
        if (std::snprintf(text, sizeof text, "%ld characters had no PC form: shown as ?",
                          run.unconverted) < 0)
            text[0] = '\0';
        error_box_text(text);
    }
    redraw_main_screen();
}

void import_menu() {
    import_file(program_menu(kImportItems, kImportFormatCount, " IMPORT ", kHelpImportExport));
}
