// The label modes for scripts: a list's labels onto a label sheet as PDF, and the templates.
#include "shell/labels_mode.h"

#include <vector>

#include "core/label_format.h"
#include "labels/label_lines.h"
#include "labels/sheet_labels.h"
#include "lists/list_query.h"
#include "platform/host/utf8.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/printer.h"
#include "platform/machine/sheet_printer.h"
#include "settings/config.h"

namespace {

// Runs the two label modes that work without the screen and reports the outcome as an exit code,
// with one line on the error stream when something fails. run_labels checks its input, sets up the
// sheet job, walks the list putting one label per contact, and ends the job before judging the
// result. run_sheets only lists the templates. The printer and sheet settings are reached through
// calls rather than passed along, so they must be set before the job begins.
constexpr int kExitPrinted = 0;
constexpr int kExitNoMatch = 1;
constexpr int kExitNoList = 2;
constexpr int kExitUsage = 64;
constexpr int kExitOutput = 74;
constexpr int kExitConfig = 78;

// Words a status other than kStatusOk for the user. A refused name is quoted as typed, the other
// messages use its base name, and a status without its own case is shown as a number.
std::string list_problem(const std::string& name, int status) {
    const std::string list = list_name_base(name);
    switch (status) {
        case kStatusFileNotFound: return list + ": no such list";
        case kStatusInvalidFileName:
            return "'" + name + "' is not a list name (1 to 8 letters or digits)";
        case kStatusNotKeyedFile: return list + ": not a mailing list, or damaged";
        case kStatusFileBusy: return list + ": held by another program; try again";
        case kStatusAccessDenied: return list + ": permission denied";
        default:
            return list + ": cannot be read (record manager status " + std::to_string(status) + ")";
    }
}

}  // namespace

// Checks go from the typed value to the list and then the sheet printer, so the first that fails
// decides the exit code, and no sheet job is begun before they have passed. `out` is not used:
// errors go to `err` and the labels to the files named in `line`.
int run_labels(const CommandLine& line, const std::string& home_error, std::FILE* out,
               std::FILE* err) {
    (void)out;
    std::string value;
    // The value is converted from UTF-8 to code page 437 for the search in the list; without an
    // index there is no value to convert.
    if (line.by_index != 0 &&
        machine::cp437_text_from_utf8(line.by_value, value) != machine::TextConversion::Converted) {
        std::fprintf(err, "penroster: VALUE is not text a list can hold\n");
        return kExitUsage;
    }
    if (!home_error.empty()) {
        std::fprintf(err, "penroster: %s: no such list (%s)\n",
                     list_name_base(line.list_name).c_str(), home_error.c_str());
        return kExitNoList;
    }
    if (!list_name_valid(line.list_name)) {
        std::fprintf(err, "penroster: %s\n",
                     list_problem(line.list_name, kStatusInvalidFileName).c_str());
        return kExitNoList;
    }
    const int checked = list_check(line.list_name);
    if (checked != kStatusOk) {
        std::fprintf(err, "penroster: %s\n", list_problem(line.list_name, checked).c_str());
        return kExitNoList;
    }
    std::string problem;
    if (!machine::sheet_printer_present(problem)) {
        std::fprintf(err, "penroster: %s\n", problem.c_str());
        return kExitConfig;
    }
    // Any result but 1 falls back to the defaults, so labels can be made without a usable settings
    // file.
    if (config_read() != 1) config_defaults();
    // --sheet and --start stand over the settings file and the environment.
    machine::sheet_setting_override("", "");
    if (!line.sheet.empty()) machine::sheet_setting_override("sheet", line.sheet);
    // 0 means --start was not given, so the start label of the settings stays in force.
    if (line.start > 0) machine::sheet_setting_override("start", std::to_string(line.start));

    // With --preview alone the output is empty and the destination is just 'pdf:'.
    machine::printer_configure("pdf:" + line.output);
    machine::sheet_set_preview(line.preview);
    const LabelFormat& format = label_format();
    if (!machine::sheet_job_begin(sheet_layout_of(format), problem)) {
        std::fprintf(err, "penroster: %s\n", problem.c_str());
        machine::sheet_end_job();
        return kExitUsage;
    }
    const int per_page = machine::sheet_job_template().labels_per_page();
    // Read back from the job rather than from `line`, since the number may come from the settings.
    // It can be compared only now that the job's template is known: on a sheet of 30 labels 30
    // passes and 31 is refused.
    const int start = machine::sheet_job_settings().start;
    if (start > per_page) {
        std::fprintf(err, "penroster: --start %d: sheet %s has %d labels\n", start,
                     machine::sheet_job_template().name.c_str(), per_page);
        machine::sheet_end_job();
        return kExitUsage;
    }
    machine::sheet_job_start_at(start);

    long printed = 0;
    bool written = true;
    std::vector<std::string> lines;
    std::vector<LabelLine> composed;
    // Without an index a null value goes to list_walk. The callback returns whether the label was
    // accepted, and `printed` counts only accepted ones.
    const int status = list_walk(line.list_name, line.by_index, line.by_index ? &value : nullptr,
                                 [&](const uint8_t* record) {
                                     compose_label(record, format, LabelVariant::kPrint, composed);
                                     // The vector is reused for every contact, so without this a
                                     // label would also carry the lines of those before it.
                                     lines.clear();
                                     for (const LabelLine& l : composed) lines.push_back(l.text);
                                     written = machine::sheet_put_label(lines);
                                     printed += written ? 1 : 0;
                                     return written;
                                 });
    // The job is ended before any result is examined, so a failed walk closes it as well.
    const uint8_t end = machine::sheet_end_job();
    if (status != kStatusOk) {
        std::fprintf(err, "penroster: %s\n", list_problem(line.list_name, status).c_str());
        return kExitNoList;
    }
    // A write can also fail while the job is being ended, after every label was accepted, so the
    // returned byte is tested too. The PDF is named in the message, or the preview when no PDF was
    // asked for.
    if (!written || (end & 0x29) != 0) {
        std::fprintf(err, "penroster: cannot write %s\n",
                     line.output.empty() ? line.preview.c_str() : line.output.c_str());
        return kExitOutput;
    }
    return printed > 0 ? kExitPrinted : kExitNoMatch;
}

// Lists the templates of sheet_templates first and the settings' own after them. A problem with
// the settings is reported only after the listing, so the table is printed even then, though the
// exit code is not 0.
int run_sheets(std::FILE* out, std::FILE* err) {
    machine::SheetSettings settings;
    std::string problem;
    const bool read = machine::sheet_settings_load(settings, problem);
    std::fprintf(out, "%-8s %6s  %s\n", "SHEET", "LABELS", "DESCRIPTION");
    auto list = [&](const machine::SheetTemplate& t) {
        std::fprintf(out, "%-8s %6d  %s\n", t.name.c_str(), t.labels_per_page(),
                     t.description.c_str());
    };
    for (const machine::SheetTemplate& t : machine::sheet_templates()) list(t);
    for (const machine::SheetTemplate& t : settings.own) list(t);
    // Buffered output may fail only when flushed, for example on a full disk, and ferror catches
    // an earlier failed write. This comes before the settings problem, so a lost listing decides
    // the exit code.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "penroster: cannot write to standard output\n");
        return kExitOutput;
    }
    if (!read) {
        std::fprintf(err, "penroster: %s\n", problem.c_str());
        return kExitUsage;
    }
    return 0;
}
