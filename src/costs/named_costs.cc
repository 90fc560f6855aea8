#include "costs/named_costs.h"

#include "costs/cost_lines.h"
#include "costs/cost_table.h"
#include "tarveld/names.h"

namespace {

std::string folded(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(fold_name_char(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

bool named_costs::find(std::string_view name, double* unit_cost) const {
  auto entry = entries_.find(folded(name));
  if (entry == entries_.end()) return false;
  *unit_cost = entry->second;
  return true;
}

void named_costs::add(std::string_view name, double unit_cost) {
  entries_.emplace(folded(name), unit_cost);
}

int load_named_cost_file(operator_console* console, named_costs* costs, const char* name) {
  cost_stream stream;
  if (!open_cost_file(console, name, &stream)) return 0;
  read_named_entries(&stream, costs);
  console->host->close(stream.handle);
  return 1;
}

void read_named_entries(cost_stream* stream, named_costs* costs) {
  skip_byte_order_mark(stream);
  std::string item;
  char line[cost_line_max + 1];
  while (read_whole_cost_line(stream, &item)) {
    // As in the legacy table, a last name line without a cost line is an
    // item at cost 0.
    costs->add(item, read_cost_line(stream, line) ? cost_value(line) : 0.0);
  }
}
