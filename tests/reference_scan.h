// A second, literal walk over a drawing held in memory: one read per record,
// every read made even past the end of the file, no read-ahead and no
// shortcut. The program's scan must leave exactly what this one leaves.
#ifndef TARVELD_REFERENCE_SCAN_H
#define TARVELD_REFERENCE_SCAN_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One read of the literal walk: the bytes [from, to) it asks for, cut at the
// end of the file (from == to at the end).
struct reference_read {
  unsigned long long from, to;
};

// Read failures for the literal walk, as a device with bad spots gives them:
// a read that fails transfers nothing and leaves the file where it stood.
// fails is asked before every attempt (0, 1, ...) of the read-th read (0 is
// the header); the operator's answers come from answers, one key at a time
// as the prompt takes them: Y or y tries again; N, n, Enter, Esc or no key
// left gives the read up; any other key asks again.
struct reference_faults {
  std::function<bool(int read, int attempt, const reference_read& bytes)> fails;
  std::string answers;
  std::string reason = "Input/output error";
};

struct reference_result {
  std::uint32_t slot_qty[400];
  char slot_names[400][8];
  std::uint32_t placement_total;
  std::string dump;  // what -O writes
  // Standard output as far as the scan writes it: the questions, the
  // "Drawing:" line (without -O) and the name dump; the report is not in it.
  std::string out;
  std::vector<reference_read> reads;  // with faults only: every read, in order
  int questions;                      // "try again [Y/N]?" asked, the repeats included
  bool header_given_up;               // the header's read was given up: nothing else was read
  bool read_given_up;                 // a read within the walks was given up
  bool finished;                      // false when the walk would take more than the read budget
};

reference_result reference_scan(const std::string& drawing, bool dump_names,
                                unsigned long long read_budget = 5000000,
                                const reference_faults* faults = nullptr);

// What one question about a failed read of the drawing writes.
std::string reference_question(const std::string& reason = "Input/output error");

#endif  // TARVELD_REFERENCE_SCAN_H
