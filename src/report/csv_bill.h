// The bill as comma-separated values, for spreadsheets and quoting tools.
#ifndef TARVELD_CSV_BILL_H
#define TARVELD_CSV_BILL_H

#include <cstdio>
#include <string>
#include <string_view>

#include "report/bill.h"

// Writes the header "quantity,item,unit_cost,total" and one row per line of
// the bill, in its order; after item come the columns part_number,
// description and unit that the bill's price list has (b.columns), as RFC 4180 has it: every line ends in CR LF (on
// Windows the caller puts out in binary mode, so that nothing doubles the
// CR), and a field holding a comma, a quote, CR or LF is quoted with its
// quotes doubled. Names are UTF-8 (to_utf8), unit costs shortest_decimal
// (the cost as read), totals printed_amount (the amount the list prints); an
// unpriced line leaves unit_cost and total empty. There is no grand total
// row: a spreadsheet sums. Returns false once a write has been refused (and
// writes nothing after it); a failure that shows only when the stream is
// flushed is the caller's to find, by fflush and ferror.
bool write_csv_bill(std::FILE* out, const bill& b);

// Appends field to row as RFC 4180 has it: quoted, its quotes doubled, when
// it holds a comma, a quote, CR or LF; as it is otherwise.
void append_csv_field(std::string& row, std::string_view field);

#endif  // TARVELD_CSV_BILL_H
