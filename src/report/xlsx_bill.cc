/*
 * Lays the bill out as one worksheet through libxlsxwriter, which writes to a path, and then
 * streams the finished file to the caller's stream. write_xlsx_bill gets a temporary file from the
 * host, has make_workbook fill it and copy_file pass its bytes on, and removes it whether or not
 * those steps succeeded. While cells are written, the vector of sheet_column gathers the widths,
 * which are applied after the last cell. Failures travel as a problem text, empty for success,
 * apart from a refused write to the output, which is a plain false.
 */
#include "report/xlsx_bill.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "report/decimal_text.h"
#include "report/text_encoding.h"
#include "tarveld/names.h"
#include "tarveld/utf8.h"

// A const at namespace scope is private to its source unless declared extern first, so the
// header's declaration must stay included above.
const bool xlsx_available = true;

namespace {

constexpr std::size_t sheet_name_max = 31;  // UTF-16 units
constexpr char cost_format[] = "0.00";

// The columns of the sheet, in their order.
enum class column_kind { quantity, item, part_number, description, unit, unit_cost, total };

struct sheet_column {
  column_kind kind;
  const char* heading;
  double width;  // in characters, grown as the cells are written
};

// Quantity comes first and Total last whichever details are present: make_workbook puts "Grand
// Total" in column 0 and takes the last column for the sum.
std::vector<sheet_column> sheet_columns(const detail_columns& details) {
  std::vector<sheet_column> columns = {{column_kind::quantity, "Quantity", 0},
                                       {column_kind::item, "Item", 0}};
  if (details.part_number) columns.push_back({column_kind::part_number, "Part number", 0});
  if (details.description) columns.push_back({column_kind::description, "Description", 0});
  if (details.unit) columns.push_back({column_kind::unit, "Unit", 0});
  columns.push_back({column_kind::unit_cost, "Unit cost", 0});
  columns.push_back({column_kind::total, "Total", 0});
  return columns;
}

// The width a text takes in a column: its terminal columns, the widest
// line of a text of several.
double text_width(const std::string& utf8) {
  std::size_t widest = 0, start = 0;
  for (;;) {
    std::size_t end = utf8.find('\n', start);
    // After the last line feed end is npos, which substr takes as "the rest". "ab\nabcd" measures
    // 2, then 4, and gives 4.
    std::size_t n = display_columns(
        std::string_view(utf8).substr(start, end == std::string::npos ? end : end - start));
    widest = std::max(widest, n);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return static_cast<double>(widest);
}

// The width of a number as the cost format shows it.
double cost_width(double value) {
  // The largest double has 309 digits before the point; with sign, point, two decimals and the NUL
  // that is 314 bytes, so no finite value is cut.
  char text[400];
  int n = std::snprintf(text, sizeof text, "%.2f", value);
  return n > 0 ? static_cast<double>(n) : 1.0;
}

// An amount as the text list prints it, to the cent: the workbook's totals
// are the list's figures, as the other data formats' are.
double printed(double amount) {
  return std::strtod(printed_amount(amount).c_str(), nullptr);
}

// Counts from 0 and has no zero digit, hence the n - 1 in both places: 6 gives "G", 25 gives "Z",
// and 26 starts with n = 27, takes "A", goes on with n = 1 and gives "AA".
std::string column_letter(std::size_t column) {
  std::string letters;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

// The pointers are borrowed: the book owns the sheet and the formats, and workbook_close frees
// them all.
struct workbook_writer {
  lxw_workbook* book;
  lxw_worksheet* sheet;
  lxw_format* bold;
  lxw_format* bold_right;  // the heading of a column of numbers
  lxw_format* cost;
  lxw_format* bold_cost;
  lxw_error error = LXW_NO_ERROR;

  // Keeps the first error and lets the writing go on, so callers need not test each cell;
  // make_workbook looks at it once the book is closed.
  void keep(lxw_error e) {
    if (error == LXW_NO_ERROR) error = e;
  }
  void text(lxw_row_t row, std::vector<sheet_column>& columns, std::size_t column,
            const std::string& utf8, lxw_format* format = nullptr) {
    // No cell is written for an empty text, and the column's width stays as it was.
    if (utf8.empty()) return;
    keep(worksheet_write_string(sheet, row, static_cast<lxw_col_t>(column), utf8.c_str(), format));
    columns[column].width = std::max(columns[column].width, text_width(utf8));
  }
  void number(lxw_row_t row, std::vector<sheet_column>& columns, std::size_t column,
              double value, lxw_format* format) {
    keep(worksheet_write_number(sheet, row, static_cast<lxw_col_t>(column), value, format));
    // Without a format the sheet shows the number in its general form, so the shortest decimal
    // text is measured: 3 takes one character, where a cost of 3 takes four ("3.00").
    double width = format == nullptr ? static_cast<double>(shortest_decimal(value).size())
                                     : cost_width(value);
    columns[column].width = std::max(columns[column].width, width);
  }
};

// Makes the workbook in the file at path.
std::string make_workbook(const std::string& path, const bill& b) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) return "not enough memory";
  workbook_writer w = {book, nullptr, workbook_add_format(book), workbook_add_format(book),
                       workbook_add_format(book), workbook_add_format(book)};
  std::string name = xlsx_sheet_name(name_to_utf8(b.title, b.encoding));
  if (workbook_validate_sheet_name(book, name.c_str()) != LXW_NO_ERROR) name = "Bill";
  w.sheet = workbook_add_worksheet(book, name.c_str());
  if (w.sheet == nullptr || w.bold == nullptr || w.bold_right == nullptr || w.cost == nullptr ||
      w.bold_cost == nullptr) {
    // Closing is also what frees the book, so this way out needs it too.
    workbook_close(book);
    return "not enough memory";
  }
  format_set_bold(w.bold);
  format_set_bold(w.bold_right);
  format_set_align(w.bold_right, LXW_ALIGN_RIGHT);
  format_set_num_format(w.cost, cost_format);
  format_set_bold(w.bold_cost);
  format_set_num_format(w.bold_cost, cost_format);

  std::vector<sheet_column> columns = sheet_columns(b.columns);
  for (std::size_t c = 0; c < columns.size(); c++) {
    column_kind kind = columns[c].kind;
    bool numbers = kind == column_kind::quantity || kind == column_kind::unit_cost ||
                   kind == column_kind::total;
    w.text(0, columns, c, columns[c].heading, numbers ? w.bold_right : w.bold);
  }
  // Rows count from 0 here and from 1 in formulas. Row 0 holds the headings.
  lxw_row_t row = 1;
  std::size_t total_column = columns.size() - 1;
  for (const bill_line& line : lines_of(b)) {
    for (std::size_t c = 0; c < columns.size(); c++) {
      switch (columns[c].kind) {
        case column_kind::quantity:
          w.number(row, columns, c, static_cast<double>(line.quantity), nullptr);
          break;
        case column_kind::item:
          w.text(row, columns, c, name_to_utf8(line.name, b.encoding));
          break;
        case column_kind::part_number:
          // Details are read as UTF-8 whatever the drawing's encoding. Unlike name_to_utf8,
          // to_utf8 keeps line feeds, which is why text_width measures line by line.
          w.text(row, columns, c, to_utf8(line.details.part_number, name_encoding::utf8));
          break;
        case column_kind::description:
          w.text(row, columns, c, to_utf8(line.details.description, name_encoding::utf8));
          break;
        case column_kind::unit:
          w.text(row, columns, c, to_utf8(line.details.unit, name_encoding::utf8));
          break;
        case column_kind::unit_cost:
          if (line.priced) w.number(row, columns, c, line.unit_cost, w.cost);
          break;
        case column_kind::total:
          if (line.priced) w.number(row, columns, c, printed(line.line_total), w.cost);
          break;
      }
    }
    row++;
  }
  w.text(row, columns, 0, "Grand Total", w.bold);
  std::string letter = column_letter(total_column);
  // After the loop, row is the last line's number as formulas count: three lines leave it at 4,
  // and with all seven columns the sum is G2:G4. With no lines the range would be G2:G1, which
  // takes in the formula's own cell, so "=0" stands instead.
  std::string formula = line_count(b) == 0 ? "=0"
                                        : "=SUM(" + letter + "2:" + letter +
                                              std::to_string(row) + ")";
  w.keep(worksheet_write_formula_num(w.sheet, row, static_cast<lxw_col_t>(total_column),
                                     formula.c_str(), w.bold_cost, printed(b.grand_total)));
  // The formula does not go through w.number, so its width is counted here.
  columns[total_column].width = std::max(columns[total_column].width, cost_width(b.grand_total));
  worksheet_freeze_panes(w.sheet, 1, 0);
  // Printed, the bill is one page wide, its header on every page.
  worksheet_fit_to_pages(w.sheet, 1, 0);
  w.keep(worksheet_repeat_rows(w.sheet, 0, 0));
  for (std::size_t c = 0; c < columns.size(); c++) {
    // A little room beside the text, as a spreadsheet's own fit leaves it;
    // a sheet's column is at most 255 characters wide.
    double width = std::min(columns[c].width + 2, 255.0);
    w.keep(worksheet_set_column(w.sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                width, nullptr));
  }
  // The file is written at close, so close has errors of its own and must run even after a failed
  // cell. It frees the book; of w only the error code may be used afterwards.
  lxw_error closed = workbook_close(book);
  if (w.error != LXW_NO_ERROR) return lxw_strerror(w.error);
  if (closed != LXW_NO_ERROR) return lxw_strerror(closed);
  return {};
}

// Copies the file at path to out through the host. Returns false when out
// refused a write; *problem says why the file could not be read.
bool copy_file(const host_services* host, const std::string& path, std::FILE* out,
               std::string* problem) {
  host_failure failure;
  int handle = host->open_read(host, path.c_str(), &failure);
  if (handle < 0) {
    *problem = host->error_reason(host, failure.code);
    // True although nothing was copied: the result speaks of out alone, and the caller learns of
    // this failure from *problem.
    return true;
  }
  static constexpr unsigned long chunk = 65536;
  std::vector<unsigned char> buffer(chunk);
  bool written = true;
  for (;;) {
    long n = host->read(host, handle, buffer.data(), chunk, &failure);
    if (n < 0) {
      *problem =
          failure.code != 0 ? host->error_reason(host, failure.code) : general_failure_reason;
      break;
    }
    if (n == 0) break;
    // A read may give fewer bytes than chunk, so exactly n are written; only a read of 0 ends the
    // copy.
    if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) !=
        static_cast<std::size_t>(n)) {
      written = false;
      break;
    }
  }
  host->close(host, handle);
  return written;
}

}  // namespace

std::string xlsx_sheet_name(std::string_view title) {
  std::string name;
  std::size_t units = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(title.data());
  for (std::size_t i = 0; i < title.size();) {
    utf8_sequence s = utf8_sequence_at(p + i, title.size() - i);
    i += s.length;
    char32_t c = s.well_formed ? s.code_point : replacement_character;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == '[' || c == ']' || c == ':' || c == '*' ||
        c == '?' || c == '/' || c == '\\') {
      c = '_';
    }
    // Leading apostrophes are skipped before they use up units. Trailing ones go after the cut, so
    // one that the cut leaves at the end is dropped too.
    if (c == '\'' && name.empty()) continue;
    std::size_t need = c >= 0x10000 ? 2 : 1;
    // Stops at the first character that does not fit, never splitting it: after 30 units an emoji
    // would make 32 and is left out, after 29 it makes 31 and stays.
    if (units + need > sheet_name_max) break;
    units += need;
    append_utf8(&name, c);
  }
  while (!name.empty() && name.back() == '\'') name.pop_back();
  if (name.empty()) return "Bill";
  // Excel keeps this name for a sheet of its own.
  if (same_folded_name(name, "HISTORY")) name += '_';
  return name;
}

bool write_xlsx_bill(std::FILE* out, const host_services* host, const bill& b) {
  std::string path;
  host_failure failure;
  std::string problem;
  bool written = true;
  if (!host->make_temporary_file(host, &path, &failure)) {
    problem = failure.code != 0 ? host->error_reason(host, failure.code) : general_failure_reason;
  } else {
    problem = make_workbook(path, b);
    if (problem.empty()) written = copy_file(host, path, out, &problem);
    // Runs after copy_file has closed its handle, and also when the workbook could not be made.
    host->remove_file(host, path.c_str());
  }
  if (!problem.empty()) {
    host->write_error(host, ("tarveld: cannot make the workbook: " + problem + "\n").c_str());
    return false;
  }
  return written;
}
