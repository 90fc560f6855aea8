// The cost table of drawings whose names are not bound to 8 characters (DXF
// drawings): the same file and the same rules as the legacy table, except
// that a name is its whole line (leading and trailing blanks dropped, any
// length, UTF-8 after an optional byte-order mark), and there is no cap on
// the number of entries. A file that is not valid UTF-8 throughout is read
// as Windows-1252, what Windows editors and spreadsheets save as "ANSI".
#ifndef TARVELD_NAMED_COSTS_H
#define TARVELD_NAMED_COSTS_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "costs/cost_lines.h"
#include "costs/cost_lookup.h"
#include "costs/cost_text.h"
#include "failure/prompt.h"

// Names are looked up with a to z folded, as legacy names are; the first
// entry of a name counts.
class named_costs : public cost_lookup {
 public:
  bool find(std::string_view name, double* unit_cost) const override;
  // Adds an entry unless one of the name is there already.
  void add(std::string_view name, double unit_cost);
  std::size_t size() const { return entries_.size(); }
  // Takes every name added so far as Windows-1252 bytes, to UTF-8; where two
  // become one name, the first added counts.
  void read_as_windows_1252();

 private:
  struct entry {
    double unit_cost;
    std::size_t order;  // of adding
  };
  std::unordered_map<std::string, entry> entries_;  // by folded name
};

// What loading a cost file by the whole-line rules found besides its entries.
struct named_cost_reading {
  // The entries whose cost is not written plainly, in file order; their
  // texts in UTF-8.
  std::vector<cost_note> notes;
  // The file was not valid UTF-8 and was read as Windows-1252.
  bool windows_1252 = false;
  // The line (from 1) of a name longer than cost_whole_line_max: the file
  // is refused, and the reading stopped there. 0: none.
  unsigned long too_long_line = 0;
};

// Fills costs from the named file. Returns false when the file cannot be opened,
// after showing the failure and the question on the console, as
// load_cost_file does; a read failure in the middle ends the table. What
// else it found goes to *reading, when given.
bool load_named_cost_file(operator_console* console, named_costs* costs, const char* name,
                         named_cost_reading* reading = nullptr);

// Fills costs from the stream's text as load_named_cost_file does.
void read_named_entries(cost_stream* stream, named_costs* costs,
                        named_cost_reading* reading = nullptr);

#endif  // TARVELD_NAMED_COSTS_H
