// Bills for the tests of the data formats.
#ifndef TARVELD_EXAMPLE_BILL_H
#define TARVELD_EXAMPLE_BILL_H

#include <cstdint>
#include <string_view>

#include "report/bill.h"

// The bill of examples/OFFICE.DWG priced by examples/tarveld.dat: the lines
// of examples/OFFICE.LST, and RUG, which has no cost entry, in its place.
bill office_bill();

// A line as the program makes it: the total is quantity x cost.
bill_line priced_line(std::string_view name, std::uint64_t quantity, double unit_cost);
bill_line unpriced_line(std::string_view name, std::uint64_t quantity);

// Sets the grand total as the program adds it: the non-zero line totals in
// order.
void add_up(bill& b);

#endif  // TARVELD_EXAMPLE_BILL_H
