/*
 * Makes bill lines with their totals worked out and sums them into a grand total, giving the tests
 * a finished bill to format. The total is computed from the lines present at that moment, so it is
 * taken after they are filled in.
 */
#include "example_bill.h"

#include <cfloat>
#include <cmath>

namespace {

// Turns an overflow to infinity into the largest finite double of the same sign; NaN passes
// through unchanged.
double held(double value) {
  return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

}  // namespace

bill_line priced_line(std::string_view name, std::uint64_t quantity, double unit_cost) {
  return {name, quantity, true, unit_cost, held(static_cast<double>(quantity) * unit_cost)};
}

bill_line unpriced_line(std::string_view name, std::uint64_t quantity) {
  return {name, quantity, false, 0.0, 0.0};
}

void add_up(bill& b) {
  b.grand_total = 0.0;
  for (const bill_line& line : b.lines) {
    if (line.priced && line.line_total != 0.0)
      b.grand_total = held(b.grand_total + line.line_total);
  }
}

bill office_bill() {
  bill b;
  b.title = "OFFICE-2";
  b.lines = {
      priced_line("Desk", 60, 249.50),    priced_line("Chair", 104, 85.00),
      priced_line("LAMP", 24, 40),        priced_line("Bookcase", 16, 119.95),
      priced_line("plant", 30, 0),        unpriced_line("RUG", 6),
      priced_line("MTGTABLE", 4, 612.00), priced_line("Sofa", 3, 1150.00),
      priced_line("CABINET", 22, 189.90), priced_line("WhiteBrd", 5, 74.50),
      priced_line("PRINTER", 2, 399),     priced_line("CoatRack", 9, 32.25),
      priced_line("CEILTILE", 60, 18.40),
  };
  // The lines above add up to 39329.75; RUG, being unpriced, adds nothing.
  add_up(b);
  b.warnings = {"OFFICE.DWG: 1 object has no cost entry in tarveld.dat",
                "OFFICE.DWG: no cost entry: 'RUG', quantity 6"};
  return b;
}
