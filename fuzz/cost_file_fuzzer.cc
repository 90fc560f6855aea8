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
// text ended at a Ctrl-Z); with a failing read, every entry but the last must
// still be one of those. find_cost must agree with a plain comparison.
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

namespace {

const char* const file_name = "prices.dat";

struct entry {
  char name[8];
  double value;
};

[[noreturn]] void fail(const cost_table_t& table, const char* what, int index) {
  std::fprintf(stderr, "cost file fuzzer: %s (entry %d, cost_count %d)\n", what, index,
               table.cost_count);
  std::abort();
}

unsigned char fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

bool same_name(const char* a, const char* b) {
  for (int i = 0; i < 8; i++) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == 0) return y == 0;
    if (fold(x) != fold(y)) return false;
  }
  return true;
}

// The number that begins the line, as strtod reads the characters that a
// decimal number can hold: so no "inf", "nan" or hexadecimal.
double reference_value(const char* line) {
  std::string number;
  for (const char* p = line; *p != '\0' && std::strchr("0123456789+-.eE", *p) != nullptr; p++) {
    number += *p;
  }
  int saved = errno;
  double value = std::strtod(number.c_str(), nullptr);
  errno = saved;
  return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

// The table the file should give, read with the C library's formatted input.
std::vector<entry> reference_table(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == 0x1A) break;
    if (c != '\r') text += c;
  }
  std::vector<entry> table;
  if (text.empty()) return table;
  std::FILE* in = fmemopen(&text[0], text.size(), "r");
  if (in == nullptr) std::abort();
  char line[90];
  while (table.size() < 400 && std::fscanf(in, " %85[^\n]", line) == 1) {
    entry e;
    std::memset(e.name, 0, sizeof e.name);
    std::strncpy(e.name, line, 8);
    e.value = std::fscanf(in, " %85[^\n]", line) == 1 ? reference_value(line) : 0.0;
    table.push_back(e);
  }
  std::fclose(in);
  return table;
}

std::int16_t reference_find(const cost_table_t& table, const char* name) {
  for (std::int16_t i = 0; i < table.cost_count; i++) {
    if (same_name(table.cost_names[i], name)) return i;
  }
  return table.cost_count;
}

void check_lookup(const cost_table_t& table, const char* name) {
  if (find_cost(table, name) != reference_find(table, name)) {
    fail(table, "find_cost disagrees with the comparison", -1);
  }
}

bool same_entry(const cost_table_t& table, int i, const entry& want) {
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
  std::vector<entry> want = reference_table(bytes);
  if (fake.reads_failed == 0) {
    if (count != static_cast<int>(want.size())) {
      fail(table, "cost_count differs from the reference", -1);
    }
    for (int i = 0; i < count; i++) {
      if (!same_entry(table, i, want[i])) fail(table, "an entry differs from the reference", i);
    }
  } else {
    // A failed read ends the text where it stands: only the last entry may
    // have lost part of its lines.
    if (count > static_cast<int>(want.size())) fail(table, "more entries than the text holds", -1);
    for (int i = 0; i + 1 < count; i++) {
      if (!same_entry(table, i, want[i])) fail(table, "an entry before the failure differs", i);
    }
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
