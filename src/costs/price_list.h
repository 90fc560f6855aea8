// The price list: a cost file kept in a spreadsheet and saved as CSV.
//
// A table as RFC 4180 writes it, with a header row: fields split by a comma,
// a semicolon or a tab (told from the header row), records ended by CR LF,
// LF or CR, quoted fields that may hold separators, doubled quotes and line
// ends. An optional UTF-8 byte-order mark starts it; its text is UTF-8, or
// Windows-1252 when it is not valid UTF-8 (the "ANSI" of Windows
// spreadsheets). The header names the columns; the first row of an item
// counts, and there is no cap on rows.
#ifndef TARVELD_PRICE_LIST_H
#define TARVELD_PRICE_LIST_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "costs/cost_lookup.h"
#include "failure/prompt.h"

// Whether the cost file named name is a price list: its name ends in ".csv",
// in any case.
bool is_price_list_name(std::string_view name);

// What a price list holds of one item, all text UTF-8.
struct price_item {
  bool priced = false;  // its price cell held a price
  double unit_cost = 0.0;
  std::string part_number, description, unit;  // empty where the row has none
};

// Items are looked up as whole-line cost entries are: blanks and tabs
// around a name dropped, a to z folded. A name is the item's UTF-8 text.
class price_list : public cost_lookup {
 public:
  bool find(std::string_view name, double* unit_cost) const override;
  bool details(std::string_view name, item_details* found) const override;
  detail_columns columns() const override { return columns_; }
  bool compares_utf8_text() const override { return true; }

  // The item of the name, or null when no row has it.
  const price_item* item(std::string_view name) const;
  // Adds an empty item of the name and returns it, or returns null when one
  // of the name is there already. Valid while the list lives.
  price_item* add(std::string_view name);
  // Takes every item added so far as Windows-1252 bytes, to UTF-8: names
  // and texts.
  void read_as_windows_1252();
  std::size_t size() const { return items_.size(); }
  void set_columns(detail_columns columns) { columns_ = columns; }
  // Every item, by its name with a to z folded.
  const std::unordered_map<std::string, price_item>& items() const { return items_; }

 private:
  std::unordered_map<std::string, price_item> items_;  // by folded name
  detail_columns columns_;
};

enum class price_list_outcome {
  loaded,      // the list is read, to its end or to a read error
  not_opened,  // the file could not be opened; the failure was shown and asked
  refused,     // the file is no price list: refusal says why
};

struct price_list_reading {
  price_list_outcome outcome = price_list_outcome::loaded;
  // When refused: "prices.csv: no item column (found: a, b, c)", the file
  // named as given, without a line end.
  std::string refusal;
  // The file was not valid UTF-8 and was read as Windows-1252.
  bool windows_1252 = false;
  // What the list does not price though it names the item, for the account:
  // each price cell that cannot be read without guessing, with its line and
  // column ("prices.csv: line 4, column 2: the price '1,149' of 'DESK'
  // cannot be read without guessing; not priced"), in file order.
  std::vector<std::string> warnings;
  // A read failed: the rows after the last whole one are not in the list.
  bool read_failed = false;
  unsigned long lines_read = 0;  // the whole lines read before the end
};

// Fills list from the named price list, read through the console's host.
// The first row that holds anything is the header: the item column is the
// first of "item", "name", "block", "object" that it names, the price column
// the first of "unit_cost", "unit price", "price", "cost", and the optional
// columns "part_number" (or "part no", "part", "sku", "article"),
// "description" and "unit"; names are compared in any case, with blanks,
// "_" and "-" alike; other columns are ignored. Rows without an item name
// are passed over. A header without an item or a price column, a row longer
// than price_list_row_max bytes and a quoted field that never ends refuse
// the file, and leave list empty. A failed read ends the list at the last
// whole row.
price_list_reading load_price_list(operator_console* console, price_list* list,
                                   const char* name);

// The longest row a price list may hold, in bytes: a quote left open would
// otherwise take the rest of the file into one field.
constexpr std::size_t price_list_row_max = 65536;

#endif  // TARVELD_PRICE_LIST_H
