// The cost table of drawings whose names are not bound to 8 characters (DXF
// drawings): the same file and the same rules as the legacy table, except
// that a name is its whole line (leading and trailing blanks dropped, any
// length, UTF-8 after an optional byte-order mark), and there is no cap on
// the number of entries.
#ifndef TARVELD_NAMED_COSTS_H
#define TARVELD_NAMED_COSTS_H

#include <string>
#include <string_view>
#include <unordered_map>

#include "costs/cost_lines.h"
#include "costs/cost_lookup.h"
#include "failure/prompt.h"

// Names are looked up with a to z folded, as legacy names are; the first
// entry of a name counts.
class named_costs : public cost_lookup {
 public:
  bool find(std::string_view name, double* unit_cost) const override;
  // Adds an entry unless one of the name is there already.
  void add(std::string_view name, double unit_cost);
  std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, double> entries_;  // by folded name
};

// Fills costs from the named file. Returns 0 when the file cannot be opened,
// after showing the failure and the question on the console, as
// load_cost_file does; a read failure in the middle ends the table.
int load_named_cost_file(operator_console* console, named_costs* costs, const char* name);

// Fills costs from the stream's text as load_named_cost_file does.
void read_named_entries(cost_stream* stream, named_costs* costs);

#endif  // TARVELD_NAMED_COSTS_H
