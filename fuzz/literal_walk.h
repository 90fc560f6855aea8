// The literal read-by-read walk of tests/reference_scan.h over a drawing
// whose bad bytes fail every read that touches them, with the operator's
// keys answering each failure: the effect of each given-up read as the
// drawing's failure rules state it, with no read-ahead and no shortcut.
#ifndef TARVELD_FUZZ_LITERAL_WALK_H
#define TARVELD_FUZZ_LITERAL_WALK_H

#include <string>
#include <utility>
#include <vector>

#include "reference_scan.h"

struct literal_outcome {
  reference_result walk;  // walk.finished: false when the read budget ran out
  int questions;          // "try again [Y/N]?" asked, the repeats included
  bool header_given_up;   // no walk was made
  bool read_given_up;     // a read within the walks was given up
};

// bad: ranges [from, to) of bytes that fail for good. keys: what the
// keyboard gives; after them every question is answered no.
literal_outcome literal_walk(
    const std::string& drawing, bool dump_names,
    const std::vector<std::pair<unsigned long long, unsigned long long>>& bad,
    const std::string& keys, unsigned long long read_budget);

#endif  // TARVELD_FUZZ_LITERAL_WALK_H
