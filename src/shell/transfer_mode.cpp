// The command line's import and export.
#include "shell/transfer_mode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/record_fields.h"
#include "lists/list_query.h"
#include "platform/host/host_output.h"
#include "platform/host/text_charset.h"
#include "platform/host/utf8.h"
#include "platform/keyed/record_manager.h"
#include "shell/query_mode.h"
#include "transfer/code_pages.h"
#include "transfer/contact_reader.h"
#include "transfer/delimited_values.h"
#include "transfer/list_export.h"
#include "transfer/list_import.h"
#include "transfer/utf8_text.h"

namespace {

// Scripts read these values; run_import also takes the larger of two file results with std::max,
// so their order matters: 64 for usage outranks 2 for unreadable.
constexpr int kExitDone = 0;
constexpr int kExitPartly = 1;
constexpr int kExitUnreadable = 2;
constexpr int kExitUsage = 64;
constexpr int kExitOutput = 74;
constexpr int kShownContacts = 5;

// Paths, names and field values come from outside the program, so they pass through here before
// they are printed.
std::string safe(const std::string& text) { return machine::terminal_safe(text); }

const char* format_name(int format) {
    switch (format) {
        case kFormatSdf: return "SDF";
        case kFormatMailMerge: return "mail-merge";
        case kFormatDelimited: return "delimited";
        case kFormatAscii: return "ASCII";
        case kFormatVcard: return "vCard";
        default: return "CSV";
    }
}

// Both vCard choices give one format number; run_export passes the version on separately. Auto
// gives -1, which import_format and run_export take as the sign to work the format out themselves.
int format_number(TransferFormat format) {
    switch (format) {
        case TransferFormat::kCsv: return kFormatCsv;
        case TransferFormat::kVcard:
        case TransferFormat::kVcard4: return kFormatVcard;
        case TransferFormat::kSdf: return kFormatSdf;
        case TransferFormat::kMailMerge: return kFormatMailMerge;
        case TransferFormat::kDelimited: return kFormatDelimited;
        case TransferFormat::kAscii: return kFormatAscii;
        case TransferFormat::kAuto: break;
    }
    return -1;
}

// The code page --charset or PENROSTER_CHARSET chooses; false (said on `err`) for a name that
// is none.
bool chosen_charset(const CommandLine& line, TextCharset& charset, std::FILE* err) {
    // A name given on the command line decides alone: a wrong one is an error and does not fall
    // back to the environment's setting.
    if (!line.charset.empty()) {
        if (machine::text_charset_from_name(line.charset, charset)) return true;
        std::fprintf(err,
                     "penroster: invalid argument '%s' for '--charset'\n"
                     "Valid arguments are: 'auto', 'UTF-8', 'Windows-1252', 'CP437'\n",
                     safe(line.charset).c_str());
        return false;
    }
    charset = machine::text_files_charset();
    return true;
}

// The format of an import file: the one asked for, else its name's, else its first line's
// (a vCard, or delimited values).
int import_format(const CommandLine& line, const std::string& path, FILE* stream) {
    int format = format_number(line.transfer_format);
    if (format < 0) format = format_of_extension(path);
    if (format >= 0) return format;
    // Up to 63 bytes are enough to judge the first line; a shorter file just gives a smaller
    // count.
    char start[64] = {};
    const size_t got = std::fread(start, 1, sizeof start - 1, stream);
    // The bytes read for the guess must be given back, or the import would begin in the middle of
    // the first contact.
    std::rewind(stream);
    std::string text(start, got);
    // A byte order mark would stand before the first word and hide a vCard's opening line.
    if (byte_order_mark(text) == ByteOrderMark::Utf8) text.erase(0, kUtf8ByteOrderMark.size());
    // With "Last,First\r\nSmith" the end is 10 and "Last,First" is judged; with no line end in the
    // bytes read, npos makes substr take them all.
    const size_t end = text.find_first_of("\r\n");
    return vcard_begins(text.substr(0, end)) ? kFormatVcard : kFormatCsv;
}

// A contact as --dry-run shows it: each field that is not empty, "Caption: value".
std::string contact_lines(const uint8_t* record) {
    std::string text;
    for (const RecordField& field : kRecordFields) {
        const std::string value = field_utf8(record, field.slot);
        if (value.empty()) continue;
        text += std::string("    ") + field.caption + " " + safe(value) + "\n";
    }
    return text.empty() ? "    (all fields empty)\n" : text;
}

// Code page 437 lines as UTF-8, each line safe for a terminal.
std::string cp437_lines(const std::string& text) {
    // For "A\nB" the rounds take 0 to 1 and 2 to 3, then start is 4 and the loop ends. A final
    // line end adds no empty line, and the line end is added after safe() has treated the text.
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out += safe(machine::cp437_text_to_utf8(text.data() + start, end - start)) + "\n";
        start = end + 1;
    }
    return out;
}

// The closing words every import gives beside its count.
void print_counts(const ImportCounts& counts, std::FILE* out) {
    // Each line appears only for a count above zero. The place of the first cut is valid only when
    // cut is above zero, as add_counts fills it only then.
    if (counts.cut > 0)
        std::fprintf(out,
                     "%ld values were longer than their field and were cut (first at line %ld, "
                     "%s)\n",
                     counts.cut, counts.first_cut_line, field_caption(counts.first_cut_field));
    if (counts.unconverted > 0)
        std::fprintf(out, "%ld characters had no PC form: shown as ?\n", counts.unconverted);
    if (counts.duplicates > 0)
        std::fprintf(out, "%ld duplicates were not added\n", counts.duplicates);
    if (counts.refused > 0) std::fprintf(out, "%ld lines were refused\n", counts.refused);
}

// The progress line on standard error, when it is a terminal.
struct Progress {
    // Whether err is a terminal is settled once here; when it is not, show() writes nothing, so a
    // log gets no carriage returns.
    explicit Progress(std::FILE* err) : err_(err), on_(machine::host_is_terminal(err)) {}
    // Wipes the line on each return path, the early ones too.
    ~Progress() { clear(); }
    // The carriage return without a line end lets each count overwrite the one before. Any other
    // message on err must call clear() first, or it would run on behind the count.
    void show(const char* what, long count) {
        if (!on_) return;
        std::fprintf(err_, "\r%s %ld", what, count);
        std::fflush(err_);
        shown_ = true;
    }
    void clear() {
        if (!shown_) return;
        // Forty blanks cover the longest line: "Contacts imported:" and its blank take 19 columns,
        // and a 64-bit count at most 19 more. A longer caption needs a larger width.
        std::fprintf(err_, "\r%40s\r", "");
        std::fflush(err_);
        shown_ = false;
    }

private:
    std::FILE* err_;
    bool on_;
    bool shown_ = false;
};

// Owns the stream and closes it on each return of import_file_into. It must not be copied, as both
// copies would close the same stream.
struct InputFile {
    ~InputFile() {
        if (stream) std::fclose(stream);
    }
    FILE* stream = nullptr;
};

}  // namespace

namespace {

// What the import of one file found and did.
struct FileImport {
    int exit = kExitDone;  // kExitUnreadable or kExitUsage when the file could not be imported
    ListImportResult result;
    ImportCounts counts;
    int format = kFormatCsv;
    TextCharset charset = TextCharset::kCp437;
    bool header = false;
    char separator = ',';
    // Filled only when header is true; print_dry_run reads it only then.
    std::string columns;  // the mapping in words (code page 437)
};

using RefusedLine = std::function<void(const std::string& path, long line, const char* why)>;

// Works out the format, then the code page, then lets import_into_list draw the contacts from a
// ContactReader. Failures to open or read the file, and the ASCII refusal, are told here and
// returned in exit; a failure of the list is left in result.status for run_import to tell.
FileImport import_file_into(const std::string& path, const std::string& name,
                            const CommandLine& line, TextCharset chosen,
                            const ListImportOptions& options, const RefusedLine& refused,
                            std::FILE* err) {
    FileImport done;
    InputFile file;
    // Cleared so that the message gives this open's own reason and not an older error; if the open
    // sets none, ENOENT is used.
    errno = 0;
    file.stream = machine::host_open_input(path);
    if (!file.stream) {
        std::fprintf(err, "penroster: %s: cannot be read (%s)\n", safe(path).c_str(),
                     std::strerror(errno ? errno : ENOENT));
        done.exit = kExitUnreadable;
        return done;
    }
    ReaderSettings settings;
    settings.format = import_format(line, path, file.stream);
    done.format = settings.format;
    // Refused before import_into_list is called, so the list is not touched.
    if (settings.format == kFormatAscii) {
        std::fprintf(err,
                     "penroster: ASCII files cannot be imported (one value a line has no "
                     "end of record)\n");
        done.exit = kExitUsage;
        return done;
    }
    bool readable = true;
    // The choice may still be auto; the result is kept in done as well, since the dry run shows
    // the code page used and not the one asked for.
    settings.charset = done.charset = file_charset(file.stream, chosen, readable);
    if (!readable) {
        std::fprintf(err, "penroster: %s: cannot be read (%s)\n", safe(path).c_str(),
                     std::strerror(EIO));
        done.exit = kExitUnreadable;
        return done;
    }
    settings.fields = selected_fields(label_format());
    // A copy for this file alone: the expected lines and the path told with refused lines differ
    // from file to file, while the caller's options serve the next one.
    ListImportOptions told = options;
    told.expected = lines_expected(file.stream);
    // Declared after the InputFile, so it is destroyed before the stream it reads is closed.
    ContactReader reader(file.stream, settings);
    told.refused = [&](long number, const char* why) { refused(path, number, why); };
    done.result = import_into_list(name, reader, told);
    // The reader is asked only after the import has run, because its counts grow as the contacts
    // are read.
    done.counts = reader.counts();
    done.header = reader.header_row();
    done.separator = reader.separator();
    if (done.header) done.columns = describe_columns(reader.columns());
    // The counts are already taken, so what was imported before the failure still enters the
    // totals of run_import.
    if (done.result.read_failed) {
        std::fprintf(err, "penroster: %s: cannot be read to its end\n", safe(path).c_str());
        done.exit = kExitUnreadable;
    }
    return done;
}

void add_counts(ImportCounts& total, const ImportCounts& more) {
    if (total.cut == 0 && more.cut > 0) {
        total.first_cut_line = more.first_cut_line;
        total.first_cut_field = more.first_cut_field;
    }
    total.lines += more.lines;
    total.stored += more.stored;
    total.cut += more.cut;
    total.unconverted += more.unconverted;
    total.refused += more.refused;
    total.duplicates += more.duplicates;
}

// Format, separator, code page and header are those of the first file alone; the contacts shown
// and the closing count span all the files read.
void print_dry_run(const FileImport& first, const SelectedFields& fields,
                   const std::vector<std::string>& shown, long stored, const std::string& name,
                   std::FILE* out) {
    std::fprintf(out, "Format: %s\n", format_name(first.format));
    const bool delimited = first.format != kFormatSdf && first.format != kFormatVcard;
    if (delimited) std::fprintf(out, "Separator: %s\n", separator_label(first.separator));
    std::fprintf(out, "Code page: %s\n", charset_label(first.charset));
    if (first.header) {
        std::fprintf(out, "Header row: the columns by name\n%s",
                     cp437_lines(first.columns).c_str());
    } else if (delimited) {
        std::fprintf(out, "No header row: the values in the order of the Design screen's fields:");
        // The comma goes before each caption but the first, so two fields read " Last, First"
        // after the colon.
        for (int i = 0; i < fields.count; ++i)
            std::fprintf(out, "%s %s", i ? "," : "", field_caption(fields.slots[i]));
        std::fprintf(out, "\n");
    }
    for (size_t i = 0; i < shown.size(); ++i)
        std::fprintf(out, "Contact %zu:\n%s", i + 1, shown[i].c_str());
    std::fprintf(out, "%ld contacts would be imported into %s (nothing was changed)\n", stored,
                 name.c_str());
}

// The code page and the list name of --import and --export: false when either is refused,
// with the message said.
bool charset_and_list_valid(const CommandLine& line, TextCharset& chosen, std::FILE* err) {
    // The code page is judged first, so when both are wrong only its message appears. On success
    // chosen is set, possibly to auto.
    if (!chosen_charset(line, chosen, err)) return false;
    if (list_name_valid(line.list_name)) return true;
    std::fprintf(err, "penroster: '%s' is not a list name (1 to 8 letters or digits)\n",
                 safe(line.list_name).c_str());
    return false;
}

}  // namespace

// Imports one file, or each .vcf file of a directory, into one list and adds up the counts. A file
// that fails does not stop the others; a failure of the list does.
int run_import(const CommandLine& line, std::FILE* out, std::FILE* err) {
    TextCharset chosen = TextCharset::kAuto;
    if (!charset_and_list_valid(line, chosen, err)) return kExitUsage;
    const std::string name = list_name_base(line.list_name);
    // A directory is an address book of one vCard file a contact (khard's, vdirsyncer's).
    std::vector<std::string> paths{line.transfer_file};
    if (machine::host_is_directory(line.transfer_file)) {
        paths = machine::host_directory_files(line.transfer_file, ".vcf");
        if (paths.empty()) {
            std::fprintf(err, "penroster: %s: no .vcf file in the directory\n",
                         safe(line.transfer_file).c_str());
            return kExitUnreadable;
        }
    }
    // Has to run before the loop: import_file_into takes the fields and their order from the label
    // format, which holds what PRX.CFG says only after this.
    load_label_format();

    Progress progress(err);
    // Contacts stored by the files already done. The callback sees it by reference, so after a
    // first file of 12 the third contact of the second file shows as 15.
    long stored_before = 0;
    ListImportOptions options;
    options.dry_run = line.dry_run;
    options.skip_duplicates = line.skip_duplicates;
    options.progress = [&](long stored) {
        progress.show("Contacts imported:", stored_before + stored);
    };
    options.busy = [&](int attempt) {
        progress.clear();
        std::fprintf(err, "penroster: %s is held by another run; trying again (%d)\n", name.c_str(),
                     attempt);
    };
    std::vector<std::string> shown;
    // Keeps the first five contacts over all files together, as the vector outlives the loop;
    // later ones are counted but not turned into text.
    options.would_store = [&shown](const uint8_t* record) {
        if (shown.size() < kShownContacts) shown.push_back(contact_lines(record));
    };
    const RefusedLine refused = [&](const std::string& path, long number, const char* why) {
        progress.clear();
        std::fprintf(err, "penroster: %s: line %ld %s: not imported\n", safe(path).c_str(), number,
                     why);
    };

    ImportCounts total;
    FileImport first;
    int exit = kExitDone;
    bool created = false;
    int status = kStatusOk;
    for (size_t i = 0; i < paths.size(); ++i) {
        const FileImport done =
            import_file_into(paths[i], name, line, chosen, options, refused, err);
        if (i == 0) first = done;
        add_counts(total, done.counts);
        stored_before = total.stored;
        created = created || done.result.created;
        // The loop goes on after such a file, and the larger status stays: 2 after 64 leaves 64.
        if (done.exit != kExitDone) exit = std::max(exit, done.exit);
        // The remaining files would go into the same list, so the run ends here; what was stored
        // before remains in the total.
        if (done.result.status != kStatusOk) {
            status = done.result.status;
            if (done.result.unstored > 0)
                std::fprintf(err, "penroster: %ld lines were not stored\n", done.result.unstored);
            std::fprintf(err, "penroster: %s\n", safe(unreadable_line(name, status)).c_str());
            break;
        }
    }
    progress.clear();
    // A real run whose list failed before anything was stored prints no count, as the message on
    // err has said why.
    if (line.dry_run)
        print_dry_run(first, selected_fields(label_format()), shown, total.stored, name, out);
    else if (status == kStatusOk || total.stored > 0)
        std::fprintf(out, "%ld contacts imported into %s%s\n", total.stored, name.c_str(),
                     created ? " (a new list)" : "");
    print_counts(total, out);
    // Text may still wait in the buffer, so a full disk can show only at the flush. This result
    // goes before the others, since the caller did not get the report.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "penroster: cannot write to standard output\n");
        return kExitOutput;
    }
    // A file that failed decides first, even when others were stored. Then a list failure gives 1
    // if something was stored, else 2. Last, 10 stored and 2 refused lines give 1.
    if (exit != kExitDone) return exit;
    if (status != kStatusOk) return total.stored > 0 ? kExitPartly : kExitUnreadable;
    return total.refused > 0 ? kExitPartly : kExitDone;
}

int run_export(const CommandLine& line, std::FILE* out, std::FILE* err) {
    TextCharset chosen = TextCharset::kAuto;
    if (!charset_and_list_valid(line, chosen, err)) return kExitUsage;
    const std::string name = list_name_base(line.list_name);
    ListExportOptions options;
    // From here on the name is not empty, which the call of back() below relies on.
    options.output = line.transfer_file.empty() ? "-" : line.transfer_file;
    options.format = format_number(line.transfer_format);
    // A trailing slash counts as a directory even if none exists yet, so "cards/" means one file a
    // contact while "cards" is a file unless that directory is there.
    const bool to_directory =
        options.output != "-" &&
        (machine::host_is_directory(options.output) || options.output.back() == '/');
    // A format asked for stands; otherwise a directory means vCard, a file goes by its extension,
    // and CSV is the last resort.
    if (options.format < 0) {
        options.format = to_directory ? kFormatVcard : format_of_extension(options.output);
        if (options.format < 0) options.format = kFormatCsv;
    }
    // Only a format asked for by name can fail here, as auto has just become vCard for a
    // directory.
    if (to_directory && options.format != kFormatVcard) {
        std::fprintf(err,
                     "penroster: %s is a directory: only vCard exports write one file a "
                     "contact there\n",
                     safe(options.output).c_str());
        return kExitUsage;
    }
    options.directory = to_directory;
    options.charset = chosen;
    options.byte_order_mark = line.byte_order_mark;
    options.vcard_version = line.vcard_version;
    load_label_format();
    options.fields = selected_fields(label_format());
    Progress progress(err);
    options.progress = [&progress](long written) { progress.show("Contacts exported:", written); };
    const ListExportResult result = export_list(name, options);
    // Done before the messages below and not left to the destructor, which would wipe only after
    // they were printed.
    progress.clear();
    // Two kinds of failure: status is about reading the list and gives 2, error is an errno value
    // about writing the output and gives 74.
    if (result.status != kStatusOk) {
        std::fprintf(err, "penroster: %s\n", safe(unreadable_line(name, result.status)).c_str());
        return kExitUnreadable;
    }
    if (result.error != 0) {
        std::fprintf(
            err, "penroster: %s: cannot be written (%s)\n",
            safe(result.failed_path == "-" ? "standard output" : result.failed_path).c_str(),
            std::strerror(result.error));
        return kExitOutput;
    }
    // With "-" the contacts themselves go to standard output, and this sentence would end up among
    // them.
    if (options.output != "-")
        std::fprintf(out, "%ld contacts exported to %s\n", result.written,
                     safe(options.output).c_str());
    // Goes to err even on success, to keep the exported text on standard output free of it.
    if (result.unconverted > 0)
        std::fprintf(err, "penroster: %ld characters had no form in %s: written as ?\n",
                     result.unconverted, charset_label(chosen));
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "penroster: cannot write to standard output\n");
        return kExitOutput;
    }
    // An empty list is told last and gives 1, after the output has been written, so a script can
    // tell it from an unreadable list, which gives 2.
    if (result.written == 0) {
        std::fprintf(err, "penroster: %s holds no contact\n", name.c_str());
        return kExitPartly;
    }
    return kExitDone;
}
