#include "report/report.h"

#include <cinttypes>

namespace {

// The item column of the legacy list: names of at most 8 characters,
// right-aligned.
constexpr int item_width = 8;

}  // namespace

void print_cost_report(std::FILE* out, const bill& b) {
  std::fputs("\n\nQuan.  Item      Unit Cost   Total", out);
  std::fputs("\n-----  --------  ---------   ---------", out);
  for (const bill_line& line : b.lines) {
    if (!line.priced) continue;
    int length = static_cast<int>(line.name.size());
    if (line.line_total == 0.0) {
      std::fprintf(out, "\n%5" PRIu64 "  %*.*s", line.quantity, item_width, length,
                   line.name.data());
      continue;
    }
    std::fprintf(out, "\n%5" PRIu64 "  %*.*s  %9.2f   %9.2f", line.quantity, item_width, length,
                 line.name.data(), line.unit_cost, line.line_total);
  }
  if (b.grand_total == 0.0) return;
  std::fputs("\n--------------------------------------", out);
  std::fprintf(out, "\nGrand Total:                 %9.2f\n", b.grand_total);
}
