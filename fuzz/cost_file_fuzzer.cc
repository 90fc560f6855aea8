// The cost file loader and the lookup, over arbitrary bytes read through the
// fake host. The input: a fault schedule of 4 bytes, then the file.
//
//   0  times   0: no failing read; bit 7 set: the bad bytes fail for good;
//              else (times & 3) + 1 failures
//   1  from    16-bit offset of the first bad byte
//   3  length  bad bytes minus 1
//   4  the cost file, to the end of the input
//
// The table must hold 0 to 400 entries with finite costs, equal to what the C
// library's own " %85[^\n]" reading of the same text gives (CRs dropped, the
// text ended at a Ctrl-Z: reference_costs.h); with a read that fails and is
// given up, equal to that reading of the text cut where the read began.
// find_cost must agree with a plain comparison.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "costs/cost_table.h"
#include "failure/prompt.h"
#include "fake_host.h"
#include "host_codes.h"
#include "reference_costs.h"

namespace {

const char* const file_name = "prices.dat";

[[noreturn]] void fail(const cost_table_t& table, const char* what, int index) {
  std::fprintf(stderr, "cost file fuzzer: %s (entry %d, cost_count %d)\n", what, index,
               table.cost_count);
  std::abort();
}

std::int16_t reference_find(const cost_table_t& table, const char* name) {
  for (std::int16_t i = 0; i < table.cost_count; i++) {
    if (reference_same_name(table.cost_names[i], name)) return i;
  }
  return table.cost_count;
}

void check_lookup(const cost_table_t& table, const char* name) {
  if (find_cost(table, name) != reference_find(table, name)) {
    fail(table, "find_cost disagrees with the comparison", -1);
  }
}

bool same_entry(const cost_table_t& table, int i, const reference_cost& want) {
  double got = table.cost_values[i];
  return std::memcmp(table.cost_names[i], want.name, 8) == 0 &&
         std::memcmp(&got, &want.value, sizeof got) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unsigned char schedule[4] = {};
  std::memcpy(schedule, data, size < 4 ? size : 4);
  std::string bytes(reinterpret_cast<const char*>(data) + (size < 4 ? size : 4),
                    size < 4 ? 0 : size - 4);
  fake_host fake;
  operator_console console;
  console.host = fake.services();
  console.out = stdout;
  cost_table_t table = {};
  fake.files[file_name] = bytes;
  if (schedule[0] != 0) {
    unsigned long long from = schedule[1] | (schedule[2] << 8);
    int times = (schedule[0] & 0x80) ? -1 : (schedule[0] & 3) + 1;
    fake.faults.push_back({file_name, from, from + schedule[3] + 1, times,
                           host_error_code(failure_cause::device_error)});
  }
  int loaded = load_cost_file(&console, &table, file_name);

  if (loaded != 1) fail(table, "the file did not load", -1);
  if (fake.open_handles != 0) fail(table, "the file was left open", -1);
  int count = table.cost_count;
  if (count < 0 || count > 400) fail(table, "cost_count outside 0 to 400", -1);
  for (int i = 0; i < count; i++) {
    if (!std::isfinite(table.cost_values[i])) fail(table, "a cost is not finite", i);
  }
  // A failed read that is given up ends the text where that read began, as
  // the end of the file would: the table is the cut text's, exactly.
  std::size_t read = bytes.size();
  if (!fake.failed_reads.empty() && fake.failed_reads.front().from < read) {
    read = static_cast<std::size_t>(fake.failed_reads.front().from);
  }
  std::vector<reference_cost> want = reference_cost_table(bytes.substr(0, read));
  if (count != static_cast<int>(want.size())) {
    fail(table, "cost_count differs from the reference", -1);
  }
  for (int i = 0; i < count; i++) {
    if (!same_entry(table, i, want[i])) fail(table, "an entry differs from the reference", i);
  }

  // Some of the entries' own names, in the other case too (and with other
  // bytes changed by the same flip), and names cut from the text.
  int step = count / 16 + 1;
  for (int i = 0; i < count; i += step) {
    char name[8];
    std::memcpy(name, table.cost_names[i], 8);
    check_lookup(table, name);
    for (char& c : name) c = static_cast<char>(c ^ 0x20);
    check_lookup(table, name);
  }
  if (count > 0) check_lookup(table, table.cost_names[count - 1]);
  for (std::size_t at = 0; at + 8 <= bytes.size() && at < 256; at += 7) {
    check_lookup(table, bytes.data() + at);
  }
  return 0;
}
