// The sheet printer's module (penroster-sheet.so): its one exported function hands the program
// the sheet printer's functions, and takes from the program the program's functions the sheet
// printer calls, defined here as calls through that table. Everything else in the module stays
// hidden in it.
#include "platform/host/utf8.h"
#include "platform/machine/sheet_printer_module.h"
#include "platform/machine/shell_command.h"

namespace machine {
namespace {

const SheetPrinterImports* imports = nullptr;

}  // namespace

HostFileCalls& host_file_calls() { return imports->host_file_calls(); }

bool host_write_all(int fd, const void* buffer, size_t count, size_t& written) {
    return imports->host_write_all(fd, buffer, count, written);
}

bool sheet_settings_load(SheetSettings& settings, std::string& problem) {
    return imports->settings_load(settings, problem);
}

const SheetTemplate* sheet_template_find(const SheetSettings& settings, const std::string& name) {
    return imports->template_find(settings, name);
}

SheetTemplate continuous_form(int across, double width_in, int pitch_chars, int row_lines) {
    return imports->continuous_form(across, width_in, pitch_chars, row_lines);
}

bool sheet_name_equal(const std::string& a, const std::string& b) {
    return imports->name_equal(a, b);
}

std::string cp437_text_to_utf8(const char* text, size_t length) {
    return imports->cp437_text_to_utf8(text, length);
}

pid_t shell_command_start(const std::string& command, int stdin_fd) {
    return imports->command_start(command, stdin_fd);
}

int shell_command_wait(pid_t pid, int wait_ms, int* status) {
    return imports->command_wait(pid, wait_ms, status);
}

}  // namespace machine

extern "C" __attribute__((visibility("default"))) const machine::SheetPrinterModule*
penroster_sheet_printer_module(int interface, const machine::SheetPrinterImports* imports) {
    using namespace machine;
    static const SheetPrinterModule table = {
        sheet_printer_configure, sheet_job_begin,       sheet_job_held,     sheet_job_template,
        sheet_job_settings,      sheet_next_free_label, sheet_job_start_at, sheet_put_label,
        sheet_put_calibration,   sheet_send_byte,       sheet_status,       sheet_finish,
        sheet_end_job,           sheet_job_failure,     sheet_shutdown,     sheet_set_preview};
    if (interface != kSheetPrinterModuleInterface || !imports) return nullptr;
    machine::imports = imports;
    return &table;
}
