#include "report/report.h"

#include <cinttypes>
#include <cstdint>
#include <string>
#include <vector>

#include "report/text_encoding.h"

namespace {

// The item column of the legacy list; a wider name widens it.
constexpr std::size_t legacy_item_width = 8;

// How many columns a name takes on the page: a byte a character in the DOS
// code page, the characters' own widths in UTF-8.
std::size_t columns_of(std::string_view name, name_encoding encoding) {
  return encoding == name_encoding::utf8 ? display_columns(name) : name.size();
}

void put_blanks(std::FILE* out, std::size_t n) {
  for (; n > 0; n--) std::fputc(' ', out);
}

void put_dashes(std::FILE* out, std::size_t n) {
  for (; n > 0; n--) std::fputc('-', out);
}

// The name, which takes columns, right-aligned in the item column.
void put_item(std::FILE* out, const bill_line& line, std::size_t columns, std::size_t width) {
  put_blanks(out, columns < width ? width - columns : 0);
  std::fwrite(line.name.data(), 1, line.name.size(), out);
}

}  // namespace

bool print_cost_report(std::FILE* out, const bill& b) {
  // Only priced lines are listed, and only they widen the item column;
  // each name's width is found once.
  std::size_t width = legacy_item_width;
  std::vector<std::uint32_t> widths;
  for (const bill_line& line : lines_of(b)) {
    if (!line.priced) continue;
    std::size_t columns = columns_of(line.name, b.encoding);
    widths.push_back(static_cast<std::uint32_t>(columns));
    if (columns > width) width = columns;
  }
  std::size_t wider = width - legacy_item_width;
  std::fputs("\n\nQuan.  Item      ", out);
  put_blanks(out, wider);
  std::fputs("Unit Cost   Total", out);
  std::fputs("\n-----  --------", out);
  put_dashes(out, wider);
  std::fputs("  ---------   ---------", out);
  std::size_t listed = 0;
  for (const bill_line& line : lines_of(b)) {
    if (!line.priced) continue;
    std::fprintf(out, "\n%5" PRIu64 "  ", line.quantity);
    put_item(out, line, widths[listed++], width);
    if (line.line_total == 0.0) continue;
    std::fprintf(out, "  %9.2f   %9.2f", line.unit_cost, line.line_total);
  }
  if (b.grand_total == 0.0) return !std::ferror(out);
  std::fputs("\n--------------------------------------", out);
  put_dashes(out, wider);
  std::fputs("\nGrand Total:                 ", out);
  put_blanks(out, wider);
  std::fprintf(out, "%9.2f\n", b.grand_total);
  return !std::ferror(out);
}
