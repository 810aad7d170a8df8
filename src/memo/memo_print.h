// The printed memo: the memo in the memo buffer on the first printer, with the optional
// INTEROFFICE MEMORANDUM heading, the date, the sender (the memo originator of the default
// record), the recipient, the subject and the 50 lines, then a form feed. With the Epson option
// the heading and the labels print in double strike (ESC G ... ESC H), the values in normal
// print; without it no escape code is sent.
#pragma once

// Prints the memo buffer; stops where the user gave up at a printer-ready check (no form feed
// then). The memo clock becomes the time of printing.
void memo_print();
