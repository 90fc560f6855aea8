// The cost table: the operator's price list, loaded once at start-up, and
// the lookup of a name in it.
//
// A cost file is text of two-line entries, a name line and a cost line.
// Blank lines and leading blanks are skipped, a line is at most 85 characters
// (the rest of a longer one is read as the next line), every CR is dropped
// and a Ctrl-Z ends the data. A name is the first 8 characters of its line; a
// cost is the decimal number that begins its line (0 when none does).
#ifndef TARVELD_COST_TABLE_H
#define TARVELD_COST_TABLE_H

#include <cstdint>
#include <vector>

#include "costs/cost_lines.h"
#include "costs/cost_lookup.h"
#include "costs/cost_text.h"
#include "failure/prompt.h"
#include "tarveld/names.h"

// The default cost file, in the current directory.
inline constexpr char default_cost_file_name[] = "tarveld.dat";

constexpr int cost_capacity = 400;

// Entries 0 to cost_count - 1 are valid, in file order.
struct cost_table_t {
  char cost_names[cost_capacity][name_length];
  double cost_values[cost_capacity];
  std::int16_t cost_count;
};

// Fills the table from the named file, at most 400 entries. A read failure
// in the middle ends the table as the end of the file would. Returns false when
// the file cannot be opened, after showing the failure and the question on
// the console; the run then ends with exit status 2 whatever the answer.
// Each entry whose cost is not written plainly adds its note to *notes, when
// given (cost_text.h).
bool load_cost_file(operator_console* console, cost_table_t* table, const char* name,
                   std::vector<cost_note>* notes = nullptr);

// Fills the table from the stream's lines as load_cost_file does, up to its
// 400th entry or the end of the data.
void read_cost_entries(cost_stream* stream, cost_table_t* table,
                       std::vector<cost_note>* notes = nullptr);

// The index of the first entry whose name matches name (8 characters, not
// necessarily terminated), or cost_count when none does.
std::int16_t find_cost(const cost_table_t& table, const char* name);

// The table as the bill asks it: a name of up to 8 characters, matched as
// find_cost matches.
class legacy_costs : public cost_lookup {
 public:
  explicit legacy_costs(const cost_table_t& table) : table_(table) {}
  bool find(std::string_view name, double* unit_cost) const override;

 private:
  const cost_table_t& table_;
};

// Converts a cost line: an optional sign, digits with an optional decimal
// point, an optional exponent; the number ends where that grammar ends, and a
// line that does not begin with one is 0. Beyond a double's range it is the
// largest double with the number's sign; too small to hold it is 0; both set
// *out_of_range (when given).
double cost_value(const char* line, bool* out_of_range = nullptr);

// The length of the number that begins text by that grammar; 0 when none does.
int cost_number_length(const char* text);

#endif  // TARVELD_COST_TABLE_H
