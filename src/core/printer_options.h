// The two printer options of the memo printout: 1 = yes, 2 = no (0 only when the
// configuration file holds it). Program-wide; the Defaults screen edits them, memo printing
// reads them, the configuration file stores them.
#pragma once

struct PrinterOptions {
    int epson = 1;         // Epson-compatible printer: the memo heading's labels in double strike
    int memo_heading = 1;  // print the INTEROFFICE MEMORANDUM heading
};

PrinterOptions& printer_options();
void printer_options_reset();
