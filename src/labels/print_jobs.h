// The print jobs of labels and rotary cards: copies of the current record, every record with
// one value of an index, and the whole list in the order of the active index.
//
// A job reads the loaded list through a position block of its own (the list opened once more,
// read-only, for the time of the job), so the browse is never disturbed: afterwards the
// working record, the list's position and the key buffer are what they were. Between label
// rows Esc asks "Stop Printing ? "; before each label's text the printer is asked whether it is
// ready, and Esc at that question ends the job too.
#pragma once

// Asks "Number of Labels : " and prints that many copies of the working record, filled across
// (4 labels at 3 across print 2 rows of 3). Nothing for 0 or less. Also in raw mode.
void print_copies();

// Prints every record whose key under `index` (1 Key, 2 Company, 3 Zip Code; 0 Last Name
// works too) is `value`, in index order, filled across. A value no record has prints nothing
// and shows nothing. Returns 1.
int print_by_key(int index, const char* value);

// Prints the whole list in the order of the active index, after "Start from Current Record ? "
// (Yes: from the working record on). Records the active index does not hold are not printed.
// 0 when nothing was printed (an empty list, a list that could not be read), else 1.
int print_all();

// "Printing...  Press Esc to stop." at row 20, column 23.
void show_printing();
// Clears the notice row (40 blanks, light cyan on black, at row 20, column 23).
void clear_printing_notice();
// Asks "Stop Printing ? " at row 22, column 30: 1 for Yes, else 0.
int ask_stop_printing();
