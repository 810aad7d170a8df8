// The program's side of the sheet printer's module (sheet_printer_module.h): the functions of
// sheet_printer.h, each handed to the module, which is opened the first time the sheet printer
// is chosen. Without the module, the sheet printer is chosen still but cannot print: a label
// job does not begin (its problem says why, in the error box or on standard error) and the
// printer is not ready for other bytes, so the program asks its printer question.
#include "platform/machine/sheet_printer_module.h"

#include "platform/host/program_module.h"
#include "platform/host/utf8.h"
#include "platform/machine/shell_command.h"

namespace machine {
namespace {

constexpr size_t kShortProblem = 48;

using Entry = const SheetPrinterModule* (*)(int, const SheetPrinterImports*);

const SheetPrinterImports kImports = {host_file_calls,     host_write_all,      sheet_settings_load,
                                      sheet_template_find, continuous_form,     sheet_name_equal,
                                      cp437_text_to_utf8,  shell_command_start, shell_command_wait};

struct ModuleState {
    bool tried = false;
    const SheetPrinterModule* module = nullptr;  // null until opened, or when it cannot be
    std::string error;
    bool chosen = false;
};

ModuleState& state() {
    static ModuleState s;
    return s;
}

// Opens the module the first time; null when it cannot be (the reason in state().error).
const SheetPrinterModule* open_module() {
    ModuleState& s = state();
    if (s.tried) return s.module;
    s.tried = true;
    const auto entry = reinterpret_cast<Entry>(
        program_module_entry(kSheetPrinterModuleName, "penroster_sheet_printer_module", s.error));
    if (!entry) return nullptr;
    s.module = entry(kSheetPrinterModuleInterface, &kImports);
    if (!s.module) s.error = std::string(kSheetPrinterModuleName) + " belongs to another build";
    // An opened module stays for the whole run: a job's command may still run at exit.
    return s.module;
}

// The module when it is open (it is opened when the sheet printer is chosen).
const SheetPrinterModule* opened() { return state().module; }

}  // namespace

bool sheet_printer_present(std::string& problem) {
    problem.clear();
    if (open_module()) return true;
    problem = "the sheet printer cannot be loaded: " + state().error;
    return false;
}

void sheet_printer_configure(const std::string& target) {
    ModuleState& s = state();
    s.chosen = target.compare(0, 4, "pdf:") == 0;
    if (s.chosen) open_module();
    if (const SheetPrinterModule* m = opened()) m->configure(target);
}

bool sheet_printer_chosen() { return state().chosen; }

bool sheet_job_begin(const LabelLayout& layout, std::string& problem) {
    if (const SheetPrinterModule* m = opened()) return m->job_begin(layout, problem);
    // Short enough for the error box; the loader's whole reason is sheet_printer_present's.
    const std::string& why = state().error;
    problem = why.size() <= kShortProblem
                  ? why
                  : std::string(kSheetPrinterModuleName) + " cannot be loaded";
    return false;
}

bool sheet_job_held() {
    const SheetPrinterModule* m = opened();
    return m && m->job_held();
}

const SheetTemplate& sheet_job_template() {
    static const SheetTemplate none;
    const SheetPrinterModule* m = opened();
    return m ? m->job_template() : none;
}

const SheetSettings& sheet_job_settings() {
    static const SheetSettings none;
    const SheetPrinterModule* m = opened();
    return m ? m->job_settings() : none;
}

int sheet_next_free_label() {
    const SheetPrinterModule* m = opened();
    return m ? m->next_free_label() : 1;
}

void sheet_job_start_at(int label) {
    if (const SheetPrinterModule* m = opened()) m->job_start_at(label);
}

bool sheet_put_label(const std::vector<std::string>& lines) {
    const SheetPrinterModule* m = opened();
    return m && m->put_label(lines);
}

bool sheet_put_calibration() {
    const SheetPrinterModule* m = opened();
    return m && m->put_calibration();
}

uint8_t sheet_send_byte(uint8_t byte) {
    const SheetPrinterModule* m = opened();
    return m ? m->send_byte(byte) : kPrinterIoError;
}

uint8_t sheet_status() {
    const SheetPrinterModule* m = opened();
    return m ? m->status() : kPrinterIoError;
}

// Without the module nothing was held and nothing failed at the job's end: what could not be
// printed was told when it was asked for.
uint8_t sheet_finish() {
    const SheetPrinterModule* m = opened();
    return m ? m->finish() : kPrinterReady;
}

uint8_t sheet_end_job() {
    const SheetPrinterModule* m = opened();
    return m ? m->end_job() : kPrinterReady;
}

bool sheet_job_failure(PrintCommandFailure& out) {
    const SheetPrinterModule* m = opened();
    return m && m->job_failure(out);
}

void sheet_shutdown() {
    if (const SheetPrinterModule* m = opened()) m->shutdown();
}

void sheet_set_preview(const std::string& png_path, double dpi) {
    if (const SheetPrinterModule* m = opened()) m->set_preview(png_path, dpi);
}

}  // namespace machine

// Fontconfig, under pango in the module, keeps the fonts it has found to the end of the process
// by design: in a build with the leak checker, those are not counted as leaks, and not listed
// at exit either (a script reads the program's standard error). The leak checker asks the
// program for these, not the module.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
