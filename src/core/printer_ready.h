// The printer-ready check every printout makes before it sends a piece of text: labels, cards,
// the alignment pattern and memos.
#pragma once

// 1 when port 0 is ready (none of time-out, I/O error, out of paper). Otherwise asks "The
// printer is not ready. Retry ? " on the prompt row with a one-character answer: Y or y reads
// the status again (1 as soon as the printer is ready, else the question again); any other
// answer gives 0 and the printout stops where it is.
int printer_ready();

// The same check for a print job that the user may end at the question: 1 ready, 0 when the
// answer was anything but Y or y (this piece is skipped), kPrinterJobEnded when the question
// was left with Escape (the whole job ends).
constexpr int kPrinterJobEnded = -1;
int printer_ready_or_end();

// The check at the end of a printout: 1 when every byte it sent has reached the printer. When
// the last bytes cannot be written, the same retry question as printer_ready (Y writes them
// again); 0 when it was answered otherwise.
int printer_job_done();
