// The PRINT menu of a loaded list: the alignment pattern, the records of one Key, Company or
// Zip Code value, copies of the current record, or the whole list.
#pragma once

void print_menu();
