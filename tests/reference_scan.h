// A second, literal walk over a drawing held in memory: one read per record,
// every read made even past the end of the file, no read-ahead and no
// shortcut. The program's scan must leave exactly what this one leaves.
#ifndef TARVELD_REFERENCE_SCAN_H
#define TARVELD_REFERENCE_SCAN_H

#include <cstdint>
#include <string>

struct reference_result {
  std::uint32_t slot_qty[400];
  char slot_names[400][8];
  std::uint32_t placement_total;
  std::string dump;  // what -O writes
  bool finished;     // false when the walk would take more than the read budget
};

reference_result reference_scan(const std::string& drawing, bool dump_names,
                                unsigned long long read_budget = 5000000);

#endif  // TARVELD_REFERENCE_SCAN_H
