// A second count of an ASCII DXF drawing, written from the drawing rules
// alone and as plainly as they read (README, "DXF drawings"): split the text
// into lines, pair them into groups, walk the sections, and flow the
// quantities through the blocks by recursion. It covers the common part of
// the rules and says so when a drawing goes beyond it (a binary file, a
// byte-order mark, anonymous copies of dynamic blocks, two spellings of one
// name, values longer than a name may be): the DXF fuzzer compares the
// program's count with it wherever it is sure.
#ifndef TARVELD_TESTS_DXF_REFERENCE_COUNT_H
#define TARVELD_TESTS_DXF_REFERENCE_COUNT_H

#include <cstdint>
#include <string>
#include <vector>

enum class dxf_reference_outcome {
  counted,  // objects holds the counts
  refused,  // the drawing breaks a rule: the program must refuse it too
  unsure,   // the drawing goes beyond what this count knows
};

struct dxf_reference_object {
  std::string name;  // UTF-8
  std::uint64_t quantity;
  bool defined;
};

struct dxf_reference_result {
  dxf_reference_outcome outcome = dxf_reference_outcome::unsure;
  std::vector<dxf_reference_object> objects;  // when counted, in list order
  bool missing_eof = false;                   // when counted: no 0 EOF
};

dxf_reference_result dxf_reference_count(const std::string& file);

#endif  // TARVELD_TESTS_DXF_REFERENCE_COUNT_H
