// The priced bill of materials as a printed list.
#ifndef TARVELD_REPORT_H
#define TARVELD_REPORT_H

#include <cstdio>

#include "report/bill.h"

// Writes the heading, one line per priced line of the bill (a short line,
// quantity and name alone, when its total is zero), and, when the grand total
// is not zero, the closing rule and the grand total. Lines without a price
// are left out. Returns false when the stream refused a write; a failure
// that shows only when the stream is flushed is the caller's to find.
bool print_cost_report(std::FILE* out, const bill& b);

#endif  // TARVELD_REPORT_H
