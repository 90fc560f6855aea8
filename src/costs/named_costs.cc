/*
 * Builds a price table from a cost file by pairing each whole-line name with the cost line after
 * it. The reader adds raw bytes under folded keys while it tracks whether every line so far is
 * UTF-8. Only at the end of the data can it settle the encoding, and then it converts keys and
 * note texts together.
 */
#include "costs/named_costs.h"

#include "costs/cost_lines.h"
#include "costs/cost_table.h"
#include "costs/windows_1252.h"
#include "tarveld/names.h"

namespace {

bool is_utf8(std::string_view text) {
  return is_utf8_text(text);
}

}  // namespace

bool named_costs::find(std::string_view name, double* unit_cost) const {
  if (entries_.empty()) return false;
  auto found = entries_.find(folded_name(name));
  if (found == entries_.end()) return false;
  *unit_cost = found->second.unit_cost;
  return true;
}

void named_costs::add(std::string_view name, double unit_cost) {
  // The size is taken before the insertion, so orders run 0, 1, 2 without gaps; a duplicate
  // changes nothing and uses up no order.
  entries_.emplace(folded_name(name), entry{unit_cost, entries_.size()});
}

void named_costs::read_as_windows_1252() {
  std::unordered_map<std::string, entry> taken;
  taken.reserve(entries_.size());
  // a to z fold the same in both codes: the folded key converts as the name does.
  for (auto& e : entries_) {
    auto placed = taken.emplace(from_windows_1252(e.first), e.second);
    // The map is walked in no set order, so the smaller order decides: of entries added as 0 and
    // 51, 0 stays whichever comes first.
    if (!placed.second && e.second.order < placed.first->second.order) {
      placed.first->second = e.second;
    }
  }
  entries_.swap(taken);
}

bool load_named_cost_file(operator_console* console, named_costs* costs, const char* name,
                         named_cost_reading* reading) {
  cost_stream stream;
  if (!open_cost_file(console, name, &stream)) return false;
  read_named_entries(&stream, costs, reading);
  console->host->close(console->host, stream.handle);
  return true;
}

void read_named_entries(cost_stream* stream, named_costs* costs, named_cost_reading* reading) {
  skip_byte_order_mark(stream);
  named_cost_reading dropped;
  if (reading == nullptr) reading = &dropped;
  std::string item;
  char line[cost_line_max + 1];
  bool utf8 = true;
  int got;
  while ((got = read_whole_cost_line(stream, &item)) != 0) {
    if (got < 0) {
      // Returning here skips the conversion below: entries already added stay in costs, as raw
      // bytes.
      reading->too_long_line = stream->last_line;
      return;
    }
    // Kept now because reading the cost line moves last_line on.
    unsigned long name_line = stream->last_line;
    utf8 = utf8 && is_utf8(item);
    // As in the legacy table, a last name line without a cost line is an
    // item at cost 0.
    if (read_cost_line(stream, line)) {
      utf8 = utf8 && is_utf8(line);
      costs->add(item, read_noted_cost(line, stream->last_line, &reading->notes));
    } else {
      costs->add(item, note_missing_cost(item.c_str(), name_line, &reading->notes));
    }
  }
  if (!utf8) {
    costs->read_as_windows_1252();
    for (cost_note& note : reading->notes) note.text = from_windows_1252(note.text);
    reading->windows_1252 = true;
  }
}
