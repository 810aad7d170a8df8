// Export: the records of the loaded list, in the order of the active index (or of one key
// value), written to NAME.SDF, .MLR, .DEL or .ASC in the program's directory.
//
// Invariants:
//  1. Every write and the close are checked. After the first failure nothing more is written,
//     the failure is shown ("DISK FULL", "I/O ERROR") and the export ends; so does any
//     record-manager status but end of file. The lines go to a file beside the target, which
//     takes the target's place only when every record went out and all of it is on the disk:
//     after a failure the old file (or none) stays as it was, never a part export.
//  2. The records are read on a list handle of the export's own; when the export ends the list's
//     position is put on the last record read, under the active index, and that record is the
//     working record (the list's position moves there and nowhere else).
//  3. The file's bytes are the records' code page 437 bytes, or their UTF-8 or Windows-1252
//     form when PENROSTER_CHARSET asks for one.
#include "transfer/export_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/help_texts.h"
#include "core/label_format.h"
#include "core/list_call.h"
#include "core/list_handle.h"
#include "core/mailing_list.h"
#include "core/messages.h"
#include "core/program_menu.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "platform/host/text_charset.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/dos_stdio.h"
#include "platform/machine/machine.h"
#include "transfer/code_pages.h"
#include "transfer/transfer_files.h"
#include "transfer/transfer_formats.h"
#include "tui/dos_services.h"
#include "tui/screen.h"

constexpr int kMessageCannotOpenExport = 51;
constexpr int kMessageNoData = 53;

// The one open export file. It is closed by close_export_file, or, when a run ends inside the
// export, by its destructor.
struct ExportFile {
    ExportFile() = default;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    ~ExportFile() {
        if (stream) std::fclose(stream);
    }
    FILE* stream = nullptr;
    TextCharset charset = TextCharset::kCp437;
    std::string name;  // the DOS name of the target
    int failure = 0;   // the status of the first failed write or close; 0 while all went well
    bool incomplete = false;  // a record-manager status ended the export before its end
    long written = 0;
    std::string line;     // the record being written, code page 437
    std::string encoded;  // its form in the file's code page
    ProgressTicks progress;
};

namespace {

constexpr size_t kStreamBuffer = 1 << 16;
constexpr long kLinesPerCheck = 10000;  // lines between two looks for the end of the run

constexpr const char* kExportItems[kExportFormatCount] = {"SDF ", "MailMerge ", "Delimited ",
                                                          "Ascii "};
constexpr const char* kSdfItems[] = {"Entire Database ", "Key ", "Company ", "Zip Code "};

// The key value prompts of the SDF export by index; the width is the index's key length.
struct KeyPrompt {
    const char* label;
    int width;
};
constexpr KeyPrompt kKeyPrompts[kIndexCount] = {
    {"", 0},
    {"      Key: ", 6},
    {"  Company: ", 15},
    {" Zip Code: ", 5},
};
static_assert(kKeyPrompts[kIndexCompany].width == kIndexes[kIndexCompany].length);
static_assert(kKeyPrompts[kIndexZipCode].width == kIndexes[kIndexZipCode].length);

int write_failure_status(int error) { return error == ENOSPC ? kStatusDiskFull : kStatusIoError; }

// Writes `record` in the format; false (the failure noted) when the file refused it.
bool put_record(ExportFile& file, int format, const SelectedFields& fields, const uint8_t* record) {
    if (file.failure != 0) return false;
    file.line.clear();
    write_export_record(file.line, format, record, fields);
    const std::string* bytes = &file.line;
    if (file.charset != TextCharset::kCp437) {
        file.encoded.clear();
        cp437_to_text(file.charset, file.line, file.encoded);
        bytes = &file.encoded;
    }
    errno = 0;
    if (std::fwrite(bytes->data(), 1, bytes->size(), file.stream) != bytes->size() ||
        std::ferror(file.stream)) {
        file.failure = write_failure_status(errno);
        return false;
    }
    ++file.written;
    if (file.progress.due()) show_export_count(file.written);
    // A termination signal (SIGTERM, SIGHUP) ends the export at its next batch of lines: the
    // new file is dropped, the old one stays, and the program ends at its next wait.
    if (file.written % kLinesPerCheck == 0 && machine::run_end_requested()) {
        file.incomplete = true;
        return false;
    }
    return true;
}

// Algorithm of the opening: the name, the overwrite question, the file created (an existing
// one emptied). False when the export ends here.
bool open_export_file(int format, ExportFile& file) {
    std::string name;
    if (ask_transfer_file_name("Export File Name (no extension) : ", format, name) != 1)
        return false;
    if (file_exists(name.c_str())) {
        char answer[2] = {};
        // Only a key typed after the question appears answers it: a paste or fast typing that
        // runs into it never overwrites a file.
        flush_keys();
        prompt_line("Overwrite existing file ? ", 1, answer, 1);
        if (answer[0] != 'Y' && answer[0] != 'y') return false;
    }
    file.name = name;
    file.stream = dos::dos_fopen_replacement(name.c_str(), "wb");
    if (!file.stream) {
        error_box(kMessageCannotOpenExport);
        return false;
    }
    std::setvbuf(file.stream, nullptr, _IOFBF, kStreamBuffer);
    file.charset = machine::text_files_charset();
    if (file.charset == TextCharset::kAuto) file.charset = TextCharset::kCp437;
    return true;
}

// Puts the new file in the target's place when every record went out, else drops it. The
// commit writes the last buffered lines, so its failure is a write failure. The first failure
// is shown.
void close_export_file(ExportFile& file) {
    errno = 0;
    if (file.failure == 0 && !file.incomplete) {
        if (dos::dos_fcommit(file.stream, file.name.c_str()) != 0)
            file.failure = write_failure_status(errno);
    } else {
        std::fclose(file.stream);  // the old file stays as it was
    }
    file.stream = nullptr;
    clear_prompt_row();
    if (file.failure != 0) error_box_file(file.failure, file.name.c_str());
}

// The export's reads are done: the last record read becomes the working record and the list's
// position, under the active index. When the export read no record, `otherwise` is used.
void end_on_last_read(ListHandle& list, const ListPlace& otherwise) {
    const ListPlace place = list.place();
    if (place.known || otherwise.known)
        return_to_position(place.known ? place : otherwise, app().active_index);
}

// Every record the active index holds, from the first.
void export_whole_list(ExportFile& file, int format) {
    AppState& a = app();
    ListHandle list;
    int status = list.open(a.current_file_name, a.active_index);
    if (status != kStatusOk) {
        file.incomplete = true;
        error_box(status);
        return;
    }
    const SelectedFields fields = selected_fields(label_format());
    uint8_t record[kRecordLength] = {};
    status = list.first(record);
    if (status == kStatusEndOfFile) {
        error_box(kMessageNoData);
        // A list whose index holds only the header record: nothing to stand on.
        end_on_last_read(list, ListPlace{});
        return;
    }
    while (status == kStatusOk && put_record(file, format, fields, record))
        status = list.next(record);
    if (status != kStatusOk && status != kStatusEndOfFile) {
        file.incomplete = true;
        error_box(status);
    }
    end_on_last_read(list, ListPlace{});
}

bool key_equals(const uint8_t* record, int index, const uint8_t* value) {
    return std::memcmp(index_key(record, index), value,
                       static_cast<size_t>(kIndexes[index].length)) == 0;
}

}  // namespace

void export_sdf_by_key(ExportFile& file, int index) {
    if (index < kIndexKey || index >= kIndexCount) return;
    AppState& a = app();
    const KeyPrompt& prompt = kKeyPrompts[index];
    char typed[kLongestKey + 1] = {};
    prompt_line(prompt.label, prompt.width, typed, 1);
    if (typed[0] == '\0') return;
    // The value as a key: its bytes, zero-filled to the key length.
    uint8_t value[kLongestKey] = {};
    std::memcpy(value, typed, strnlen(typed, static_cast<size_t>(prompt.width)));

    const SelectedFields none;
    ListHandle list;
    int status = list.open(a.current_file_name, index);
    uint8_t record[kRecordLength] = {};
    if (status == kStatusOk) status = list.find_equal(value, sizeof value, record);
    if (status == kStatusOk && key_equals(record, index, value)) {
        while (status == kStatusOk && key_equals(record, index, value) &&
               put_record(file, kFormatSdf, none, record))
            status = list.next(record);
        if (status != kStatusOk && status != kStatusEndOfFile) {
            file.incomplete = true;
            error_box(status);
        }
    } else if (status != kStatusOk && status != kStatusEndOfFile && status != kStatusKeyNotFound) {
        file.incomplete = true;
        error_box(status);
    }
    // The last record read stays current, under the active index; with none read, the record
    // the list's position stands on is read again.
    end_on_last_read(list, remember_list_place());
}

void export_file(int format) {
    if (format < 0 || format >= kExportFormatCount) return;
    AppState& a = app();
    if (a.raw_mode == 1) return;
    int by_index = 0;
    if (format == kFormatSdf) {
        by_index = program_menu(kSdfItems, 4, " SDF EXPORT ", kHelpImportExport);
        if (by_index < 0) return;
    }
    ExportFile file;
    if (!open_export_file(format, file)) return;
    if (by_index == 0) export_whole_list(file, format);
    else export_sdf_by_key(file, by_index);
    close_export_file(file);
    redraw_main_screen();
}

void export_menu() {
    export_file(program_menu(kExportItems, kExportFormatCount, " EXPORT ", kHelpImportExport));
}
