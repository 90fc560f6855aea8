#include "report/report.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "costs/costs.h"
#include "platform/host.h"
#include "tarveld/tables.h"

namespace {

// An infinity in a bill of materials helps nobody; the largest double is
// what a cost line beyond the range reads as, too.
double held_in_range(double value) {
  return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

}  // namespace

void print_cost_report() {
  double grand_total = 0.0;
  std::fputs("\n\nQuan.  Item      Unit Cost   Total", out_stream);
  std::fputs("\n-----  --------  ---------   ---------", out_stream);
  // Slot 0 is never listed; every other slot is, whatever its number.
  for (int slot = 1; slot < slot_capacity; slot++) {
    std::uint32_t qty = slot_table.slot_qty[slot];
    if (qty == 0) continue;
    const char* name = slot_table.slot_names[slot];
    // A slot that no definition named is no item, even for a cost line
    // that begins with a zero byte.
    if (name[0] == '\0') continue;
    std::int16_t entry = find_cost(name);
    if (entry >= cost_table.cost_count) continue;
    double unit_cost = cost_table.cost_values[entry];
    double line_total = held_in_range(static_cast<double>(qty) * unit_cost);
    if (line_total == 0.0) {
      std::fprintf(out_stream, "\n%5d  %8.8s", static_cast<int>(qty), name);
      continue;
    }
    grand_total = held_in_range(line_total + grand_total);
    std::fprintf(out_stream, "\n%5d  %8.8s  %9.2f   %9.2f", static_cast<int>(qty), name, unit_cost,
                 line_total);
  }
  if (grand_total == 0.0) return;
  std::fputs("\n--------------------------------------", out_stream);
  std::fprintf(out_stream, "\nGrand Total:                 %9.2f\n", grand_total);
}
