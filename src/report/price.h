// Pricing: the counted objects of a drawing, each looked up in the cost file.
#ifndef TARVELD_PRICE_H
#define TARVELD_PRICE_H

#include <string_view>
#include <vector>

#include "costs/cost_lookup.h"
#include "drawing/counted.h"
#include "report/bill.h"

// The largest double with value's sign in place of an infinity: a bill of
// materials has no use for one, and a cost line beyond the range reads as
// the largest double too.
double held_in_range(double value);

// The bill of the objects, in their order, each priced from costs by its
// name or, when it carries attribute values and that name has no entry, by
// its block's name: a line total is the quantity times the unit cost; the
// grand total adds the non-zero line totals in order, as the text list
// prints them. Each line carries what costs says of its item beside the price, and
// the bill the columns costs has. Where costs compares UTF-8 text, a name is
// looked up as name_to_utf8 writes it in the data formats.
bill price_objects(const large_vector<counted_object>& objects, const cost_lookup& costs,
                   std::string_view title, name_encoding encoding, bool complete);
// The same for a counted drawing, whose objects, splits and title the bill
// views, and costs too: its lines are made as they are written (bill::made),
// each from the price found for it here, so that a bill of a million lines
// holds a few bytes a line.
bill price_drawing(const counted_drawing& drawing, const cost_lookup& costs);

#endif  // TARVELD_PRICE_H
