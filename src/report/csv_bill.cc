/*
 * Turns a bill into CSV bytes one record at a time: write_csv_bill builds each record in one
 * reused string and hands it to put, and the first short write ends it with false. Names and
 * price-list texts go through the UTF-8 conversion before append_field, so quoting is decided on
 * the bytes that are written. The header and the rows test the same tags and columns in the same
 * order, which keeps the commas of each row in step with the header.
 */
#include "report/csv_bill.h"

#include <charconv>
#include <string>
#include <string_view>

#include "report/decimal_text.h"
#include "report/text_encoding.h"

namespace {

constexpr std::string_view record_end = "\r\n";

void append_field(std::string& row, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    row.append(field);
    return;
  }
  row.push_back('"');
  for (char c : field) {
    if (c == '"') row.push_back('"');
    row.push_back(c);
  }
  row.push_back('"');
}

void append_quantity(std::string& row, std::uint64_t quantity) {
  // 24 bytes are enough for the 20 digits of the largest quantity, 18446744073709551615, so
  // to_chars cannot run out of room here.
  char digits[24];
  std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, quantity);
  row.append(digits, written.ptr);
}

bool put(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

}  // namespace

bool write_csv_bill(std::FILE* out, const bill& b) {
  std::string row = "quantity,item,";
  for (const std::string& tag : b.tags) {
    append_field(row, tag);
    row.push_back(',');
  }
  if (b.columns.part_number) row.append("part_number,");
  if (b.columns.description) row.append("description,");
  if (b.columns.unit) row.append("unit,");
  row.append("unit_cost,total");
  row.append(record_end);
  if (!put(out, row)) return false;
  for (const bill_line& line : lines_of(b)) {
    row.clear();
    append_quantity(row, line.quantity);
    row.push_back(',');
    if (b.tags.empty()) {
      append_field(row, name_to_utf8(line.name, b.encoding));
    } else {
      // The block's name, and its values in columns of their own.
      append_field(row, name_to_utf8(line.values != nullptr ? line.block : line.name, b.encoding));
      for (std::size_t t = 0; t < b.tags.size(); t++) {
        // The comma goes out before the value is tested, so an absent value still leaves its empty
        // column.
        row.push_back(',');
        if (line.values != nullptr && t < line.values->size() && (*line.values)[t]) {
          append_field(row, *(*line.values)[t]);
        }
      }
    }
    row.push_back(',');
    // The price list's texts are UTF-8 already.
    for (auto [present, text] : {std::pair{b.columns.part_number, line.details.part_number},
                                 std::pair{b.columns.description, line.details.description},
                                 std::pair{b.columns.unit, line.details.unit}}) {
      // No comma either: the header has no such column.
      if (!present) continue;
      append_field(row, to_utf8(text, name_encoding::utf8));
      row.push_back(',');
    }
    if (line.priced) row.append(shortest_decimal(line.unit_cost));
    row.push_back(',');
    if (line.priced) row.append(printed_amount(line.line_total));
    row.append(record_end);
    if (!put(out, row)) return false;
  }
  return true;
}

void append_csv_field(std::string& row, std::string_view field) {
  append_field(row, field);
}
