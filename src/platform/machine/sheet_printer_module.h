// The sheet printer as the program reaches it: a module of its own (penroster-sheet.so), opened
// the first time the printer target is "pdf:" or --labels prints, so the program, its query
// mode and --version start without cairo, pango and the libraries they bring. The tests and
// benchmarks link the sheet printer itself (sheet_printer.cpp).
//
// The program's side (sheet_printer_module.cpp, linked into the program only) defines the
// functions of sheet_printer.h and hands each call to the module's table. The module's side
// (sheet_printer_entry.cpp) is the sheet printer's code with the program's functions it calls
// (the host's file calls and their failure seam, SHEET.CFG and the program's directory, the
// print command) handed to it in a table by the program, so what has one owner keeps it: the
// module holds none of the program's state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/machine/printer.h"
#include "platform/machine/sheet_printer.h"

namespace machine {

// What the module calls in the program.
struct SheetPrinterImports {
    HostFileCalls& (*host_file_calls)();
    bool (*host_write_all)(int fd, const void* buffer, size_t count, size_t& written);
    bool (*settings_load)(SheetSettings& settings, std::string& problem);
    const SheetTemplate* (*template_find)(const SheetSettings& settings, const std::string& name);
    SheetTemplate (*continuous_form)(int across, double width_in, int pitch_chars, int row_lines);
    bool (*name_equal)(const std::string& a, const std::string& b);
    std::string (*cp437_text_to_utf8)(const char* text, size_t length);
    pid_t (*command_start)(const std::string& command, int stdin_fd);
    int (*command_wait)(pid_t pid, int wait_ms, int* status);
};

// The functions of sheet_printer.h, as the module hands them over.
struct SheetPrinterModule {
    void (*configure)(const std::string& target);
    bool (*job_begin)(const LabelLayout& layout, std::string& problem);
    bool (*job_held)();
    const SheetTemplate& (*job_template)();
    const SheetSettings& (*job_settings)();
    int (*next_free_label)();
    void (*job_start_at)(int label);
    bool (*put_label)(const std::vector<std::string>& lines);
    bool (*put_calibration)();
    uint8_t (*send_byte)(uint8_t byte);
    uint8_t (*status)();
    uint8_t (*finish)();
    uint8_t (*end_job)();
    bool (*job_failure)(PrintCommandFailure& out);
    void (*shutdown)();
    void (*set_preview)(const std::string& png_path, double dpi);
};

// The interface the program and the module agree on; a module of another build refuses.
constexpr int kSheetPrinterModuleInterface = 1;
constexpr const char* kSheetPrinterModuleName = "penroster-sheet.so";

}  // namespace machine

// The module's one exported function: its table for `interface` (the program's functions
// taken from `imports`), or null for another interface.
extern "C" const machine::SheetPrinterModule* penroster_sheet_printer_module(
    int interface, const machine::SheetPrinterImports* imports);
