// The bill as one JSON object, for scripts and quoting tools.
#ifndef TARVELD_JSON_BILL_H
#define TARVELD_JSON_BILL_H

#include <cstdio>

#include "report/bill.h"

// Writes one object and a line feed, its keys in this order:
//   {"drawing": TITLE,
//    "items": [{"quantity": N, "item": NAME, "unit_cost": X, "total": X}, ...],
//    "grand_total": X, "complete": true or false, "warnings": [TEXT, ...]}
// laid out as the JSON library and jq lay out a document: two spaces of
// indent a level, one member a line, an empty list as []. The items are the
// bill's lines in its order; an unpriced line has null unit_cost and total.
// After "item" come the keys "part_number", "description" and "unit" that
// the bill's price list has (b.columns), null where the item's row is empty.
// The warnings are the bill's account, [] when there is nothing to say.
// Text is UTF-8 (to_utf8); quantities are integers, unit costs
// shortest_decimal (the cost as read), totals and the grand total
// printed_amount (the amounts the list prints), never in the locale's style,
// inf or nan. The object is written as a stream, an item at a time, so the
// memory the writer takes does not grow with the list. Returns false
// when the write was refused; a failure that shows only when the stream is
// flushed is the caller's to find, by fflush and ferror.
bool write_json_bill(std::FILE* out, const bill& b);

#endif  // TARVELD_JSON_BILL_H
