// The program-wide printer options.
#include "core/printer_options.h"

namespace {
PrinterOptions the_printer_options;
}  // namespace

PrinterOptions& printer_options() { return the_printer_options; }

void printer_options_reset() { the_printer_options = PrinterOptions{}; }
