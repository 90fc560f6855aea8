// The cost file: the operator's price list, read once at start-up.
//
// A text file of two-line entries, a name line and a cost line. Blank lines
// and leading blanks are skipped, a line is at most 85 characters (the rest
// of a longer one is read as the next line), every CR is dropped and a Ctrl-Z
// ends the data. A name is the first 8 characters of its line; a cost is the
// decimal number that begins its line (0 when none does).
#ifndef TARVELD_COSTS_H
#define TARVELD_COSTS_H

#include <cstdint>

// Fills cost_table from the named file, at most 400 entries. A read failure
// in the middle ends the table as the end of the file would. Returns 0 when
// the file cannot be opened, after showing the failure and the question; the
// run then ends with exit status 2 whatever the answer.
int load_cost_file(const char* name);

// The index of the first entry whose name matches name (8 characters, not
// necessarily terminated), or cost_count when none does.
std::int16_t find_cost(const char* name);

// Converts a cost line: an optional sign, digits with an optional decimal
// point, an optional exponent; the number ends where that grammar ends, and a
// line that does not begin with one is 0. Beyond a double's range it is the
// largest double with the number's sign; too small to hold it is 0; both
// record the "Result too large" error code.
double cost_value(const char* line);

#endif  // TARVELD_COSTS_H
