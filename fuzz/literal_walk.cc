#include "literal_walk.h"

literal_outcome literal_walk(
    const std::string& drawing, bool dump_names,
    const std::vector<std::pair<unsigned long long, unsigned long long>>& bad,
    const std::string& keys, unsigned long long read_budget) {
  reference_faults faults;
  // A read at the end of the file touches no byte, and so no bad one.
  faults.fails = [&bad](int, int, const reference_read& bytes) {
    if (bytes.from == bytes.to) return false;
    for (const auto& range : bad) {
      if (range.first < bytes.to && bytes.from < range.second) return true;
    }
    return false;
  };
  faults.answers = keys;
  literal_outcome out;
  out.walk = reference_scan(drawing, dump_names, read_budget, &faults);
  out.questions = out.walk.questions;
  out.header_given_up = out.walk.header_given_up;
  out.read_given_up = out.walk.read_given_up;
  return out;
}
