// Label jobs on the sheet printer (PENROSTER_PRINTER=pdf:...): the labels of a job handed to
// the printer one by one, each as the label lines the label format composes, to be laid onto
// the pages of a label sheet; the alignment pattern as a calibration page. The text printer's
// rows, widths and pitches play no part here: the sheet's template decides where labels go.
//
// A job begins with its first label: the sheet settings are read (a problem shows in the error
// box and ends the job) and "Start at label : " asks on the prompt row where on the sheet the
// first label goes, the next free label of the last sheet printed offered; Esc ends the job.
// The job ends with label_job_done.
#pragma once
#include "core/label_format.h"
#include "labels/label_row.h"
#include "platform/machine/sheet_printer.h"

// What the label format says of a job's labels, for the continuous form and the cards.
machine::LabelLayout sheet_layout_of(const LabelFormat& format);

// True when port 0 is the sheet printer.
bool sheet_printing();

// The filled slots of a row as labels on the sheet: kPrintEnded when the user ended the job
// (Esc at "Start at label : " or at the printer question), else kPrintDone.
int sheet_print_row(const LabelFormat& format, LabelRow& row, int filled);

// The calibration page: 1 when printed, 0 when the user gave up.
int sheet_print_calibration();
