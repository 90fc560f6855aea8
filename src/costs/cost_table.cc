/*
 * Reads a cost file into a table of names and costs, and finds a name's entry by a scan from the
 * front. load_cost_file opens the stream and closes its handle around read_cost_entries, which
 * takes the lines in pairs. A cost line goes through read_noted_cost to cost_value, which measures
 * the number by its own grammar before strtod sees it.
 */
#include "costs/cost_table.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "costs/cost_lines.h"

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// By the cost file's grammar alone: the host's strtod would also take "inf",
// "nan" and hexadecimal.
int cost_number_length(const char* text) {
  const char* p = text;
  if (*p == '+' || *p == '-') p++;
  int digits = 0;
  while (is_digit(*p)) p++, digits++;
  if (*p == '.') {
    p++;
    while (is_digit(*p)) p++, digits++;
  }
  if (digits == 0) return 0;
  // An exponent counts only when a digit follows it: "3e+" has length 1, "1e-2x" length 4.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') q++;
    if (is_digit(*q)) {
      while (is_digit(*q)) q++;
      p = q;
    }
  }
  return static_cast<int>(p - text);
}

double cost_value(const char* line, bool* out_of_range) {
  char number[cost_line_max + 1];
  int n = cost_number_length(line);
  // *out_of_range is left as it was here, so a caller sets it to false first.
  if (n == 0) return 0.0;
  if (n > cost_line_max) n = cost_line_max;
  // strtod gets the measured prefix alone: of "0x10" it sees "0".
  std::memcpy(number, line, n);
  number[n] = '\0';
  // The program never sets a locale, so the decimal point is always '.'.
  int saved_errno = errno;
  // strtod sets errno on a range error but does not clear it on success.
  errno = 0;
  double value = std::strtod(number, nullptr);
  bool beyond = errno == ERANGE;
  errno = saved_errno;
  if (std::isinf(value)) value = std::copysign(DBL_MAX, value);
  if (out_of_range != nullptr) *out_of_range = beyond;
  return value;
}

bool load_cost_file(operator_console* console, cost_table_t* table, const char* name,
                   std::vector<cost_note>* notes) {
  cost_stream stream;
  if (!open_cost_file(console, name, &stream)) return false;
  read_cost_entries(&stream, table, notes);
  console->host->close(console->host, stream.handle);
  return true;
}

// Entries are added after those the table already has, so cost_count must be set before the call.
void read_cost_entries(cost_stream* stream, cost_table_t* table, std::vector<cost_note>* notes) {
  char line[cost_line_max + 1];
  while (table->cost_count < cost_capacity) {
    if (!read_cost_line(stream, line)) break;
    int i = table->cost_count;
    copy_name(table->cost_names[i], line);
    // Kept now, because the next read moves last_line even when it finds no line.
    unsigned long name_line = stream->last_line;
    // A last name line without a cost line is still an item: at cost 0. The
    // line still holds the name then.
    table->cost_values[i] = read_cost_line(stream, line)
                                ? read_noted_cost(line, stream->last_line, notes)
                                : note_missing_cost(line, name_line, notes);
    table->cost_count++;
  }
}

std::int16_t find_cost(const cost_table_t& table, const char* name) {
  std::int16_t i = 0;
  for (; i < table.cost_count; i++) {
    if (names_match(table.cost_names[i], name)) return i;
  }
  return i;
}

bool legacy_costs::find(std::string_view name, double* unit_cost) const {
  // The zero fill makes a short name differ from a longer entry; a name of 8 characters or more
  // leaves no terminator.
  char padded[name_length] = {};
  std::memcpy(padded, name.data(), name.size() < name_length ? name.size() : name_length);
  std::int16_t entry = find_cost(table_, padded);
  if (entry >= table_.cost_count) return false;
  *unit_cost = table_.cost_values[entry];
  return true;
}
