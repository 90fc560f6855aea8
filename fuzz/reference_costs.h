// The cost table that a cost file's text should give, read independently of
// the program's loader: the C library's own " %85[^\n]" reading of the text
// (CRs dropped, the text ended at a Ctrl-Z), and a plain lookup in it.
#ifndef TARVELD_FUZZ_REFERENCE_COSTS_H
#define TARVELD_FUZZ_REFERENCE_COSTS_H

#include <string>
#include <vector>

struct reference_cost {
  char name[8];  // zero-padded
  double value;
};

// The entries of the text, at most 400, in file order.
std::vector<reference_cost> reference_cost_table(const std::string& bytes);

// Whether two names of up to 8 characters match as the legacy lookup
// matches them: byte for byte, a to z folded, up to a zero byte.
bool reference_same_name(const char* a, const char* b);

// The first entry whose name matches name, or nullptr.
const reference_cost* reference_find_cost(const std::vector<reference_cost>& table,
                                          const char* name);

#endif  // TARVELD_FUZZ_REFERENCE_COSTS_H
