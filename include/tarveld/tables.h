// The program-wide tables and flags. They are zero at program start and live
// for the whole run; there is one thread, so nothing here is guarded.
#ifndef TARVELD_TABLES_H
#define TARVELD_TABLES_H

#include <cstdint>

// Object slots and cost entries share one capacity.
constexpr int slot_capacity = 400;
constexpr int cost_capacity = 400;
// A name is at most 8 characters; one of 8 has no terminator.
constexpr int name_length = 8;

// Placement counts and names per object slot, filled by the drawing scan and
// read by the report. Counts are 32 bits wide: 32767 groups of 32767
// placements fit, so no count ever wraps.
struct slot_table_t {
  char slot_names[slot_capacity][name_length];
  std::uint32_t slot_qty[slot_capacity];
  // Placement records read in all groups together; never cleared.
  std::uint32_t placement_total;
};
extern slot_table_t slot_table;

// The loaded cost file: entries 0 to cost_count - 1 are valid, in file order.
struct cost_table_t {
  char cost_names[cost_capacity][name_length];
  double cost_values[cost_capacity];
  std::int16_t cost_count;
};
extern cost_table_t cost_table;

// The operator's latest answer to "try again [Y/N]?": 1 yes, 0 no.
extern unsigned char retry_flag;

// Set by -O: write the object names as a starter cost file instead of a report.
extern std::int16_t dump_names_only;

// The cost file to load; "tarveld.dat" unless -C names another.
extern const char* cost_file_name;

#endif  // TARVELD_TABLES_H
