// The sheet printer: port 0 when the printer target is "pdf:FILE" (a PDF file, replaced whole
// at the end of each job) or "pdf:|COMMAND" (each job's PDF handed to a command through /bin/sh
// on its standard input, e.g. "pdf:|lp -o print-scaling=none").
//
// A label job lays its labels onto the pages of a sheet template (sheet_templates.h), in the
// settings of SHEET.CFG and the environment (sheet_settings.h): each label's text is set inside
// its label, smaller when a line is too wide or there are too many lines (down to
// kMinimumPoints, then lines wrap; never cut). The alignment pattern is a calibration page.
// Bytes sent to port 0 outside a label job (a memo) are set as the text printer prints them,
// on pages of the template's page size: 10 characters to the inch where the page is wide
// enough for 80 of them, 66 lines to a page, code page 437 as its letters, Epson ESC G / ESC H
// as bold, a form feed ending the page.
//
// Invariants:
//  1. A job is one PDF document. It is opened at its first page and written out when the job
//     ends (sheet_finish, at the end of every printout, however it ended: the labels made
//     until a job was stopped are printed); a job that drew no page writes nothing, so the
//     file or command sees nothing.
//  2. The status byte is that of the text printer: 90h ready, 08h when the document cannot be
//     written or the command fails, 20h when the disk is full.
//  3. A file target is written beside itself and takes its place only when all of it is on
//     the disk; a failed job leaves the file there was.
//
// In the program, these functions are calls into the sheet printer's module
// (sheet_printer_module.h): a function added here is added to the module's table too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/sheet_settings.h"

namespace machine {

struct PrintCommandFailure;

constexpr double kMinimumPoints = 6.0;  // the smallest text a label is set in before wrapping

// What the label format says of the labels of a job, for the continuous form and the cards.
struct LabelLayout {
    int across = 1;            // 1-5
    double width_in = 3;       // nominal label width, inches
    int pitch_chars = 31;      // label pitch in characters of 1/10 inch
    int row_lines = 6;         // lines of a label row (its lines and the empty line after them)
    int card_width_code = -1;  // 3 (2 x 4 in) or 4 (3 x 5 in) for rotary cards, else -1
};

// "" chooses no sheet printer; "pdf:FILE" or "pdf:|COMMAND" one (a relative FILE from where
// the program was started). Any job under way is ended first.
void sheet_printer_configure(const std::string& target);
bool sheet_printer_chosen();
// Whether the sheet printer can print in this run: where it is a module of the program
// (sheet_printer_module.h), whether the module loads, with the reason in `problem` when not.
bool sheet_printer_present(std::string& problem);

// Starts a label job: reads the settings and picks the template (false with `problem` set,
// nothing started, when the settings do not read). The job holds the printer until
// sheet_finish.
bool sheet_job_begin(const LabelLayout& layout, std::string& problem);
// True from sheet_job_begin to the job's end (sheet_finish).
bool sheet_job_held();
// The template and settings of the job under way (or of the last one begun).
const SheetTemplate& sheet_job_template();
const SheetSettings& sheet_job_settings();
// The label the next job starts at by default: the first free label of the last sheet
// printed, else the start setting. Within 1 and the template's labels a page.
int sheet_next_free_label();
// Where the job's first label goes (1-based, within the page; outside it counts as 1).
void sheet_job_start_at(int label);

// One label of the job, its lines in code page 437 (trailing blanks do not count). False,
// with the label not placed, when the document could not be opened (the status tells why).
bool sheet_put_label(const std::vector<std::string>& lines);
// The calibration page of the job's template: every label's outline, cross marks at the
// corners of the labels, rulers in mm along the top and left edges, the settings in use.
// False as for sheet_put_label.
bool sheet_put_calibration();

// INT 17h for port 0 while the sheet printer is chosen.
uint8_t sheet_send_byte(uint8_t byte);
uint8_t sheet_status();
// The end of a job: the document written to the file or handed to the command; the status
// after it (the command's exit waited for a moment).
uint8_t sheet_finish();
// The job's end after sheet_finish: the status of the job's last finish, once; the job is over.
uint8_t sheet_end_job();
// The failure of a job's command (it could not start, exited with another status than 0, or
// was ended by a signal), when one was seen and not yet told: true once, with `out` filled.
bool sheet_job_failure(PrintCommandFailure& out);
// At exit: the job ended, commands still running waited for a moment.
void sheet_shutdown();

// The first page of each job from now on also drawn as a PNG image at `dpi` ("" stops it).
void sheet_set_preview(const std::string& png_path, double dpi = 150);

}  // namespace machine
