// The printer-ready check every printout makes before it sends a piece of text: labels, cards,
// the alignment pattern and memos; and the end of a printout.
#pragma once

// 1 when port 0 is ready (none of time-out, I/O error, out of paper). Otherwise asks "The
// printer is not ready. Retry ? " on the prompt row with a one-character answer: Y or y reads
// the status again (1 as soon as the printer is ready, else the question again); any other
// answer gives 0 and the printout stops where it is. A print command that failed is told in
// the error box instead (how it ended and the first line it wrote on its standard error), and
// the answer is 0.
int printer_ready();

// The same check for a print job that the user may end at the question: 1 ready, 0 when the
// answer was anything but Y or y (this piece is skipped), kPrinterJobEnded when the question
// was left with Escape or the print command's failure was told (the whole job ends).
constexpr int kPrinterJobEnded = -1;
int printer_ready_or_end();

// How a printout ended: it sent all it meant to, or it was cut short (by the user: N at the
// test pattern's or a memo's question, Esc at the question, Yes to "Stop Printing ? "; or by a
// print command's failure already told).
enum class PrintoutEnd { kFinished, kCutShort };

// The end of a printout. Finished: the bytes it sent and the printer still holds are written,
// with the retry question when they cannot be (Y writes them again), then the job ends (a
// print command's end is waited for) and a command that failed is told in the error box. Cut
// short: what is held is dropped and nothing is asked. A printout that sent nothing asks
// nothing. 1 when every byte it sent reached the printer, else 0.
int printer_job_done(PrintoutEnd how);
