/*
 * Builds the expected cost table by letting the C library's fscanf and strtod parse the cleaned
 * text, and looks names up by plain linear comparison.
 */
#include "reference_costs.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

unsigned char fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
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
  // Overflow stays finite: "1e999" becomes DBL_MAX and "-1e999" becomes -DBL_MAX.
  return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

}  // namespace

bool reference_same_name(const char* a, const char* b) {
  for (int i = 0; i < 8; i++) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // A zero byte ends both names, so bytes after it don't count; names filling all 8 bytes need
    // no terminator.
    if (x == 0) return y == 0;
    if (fold(x) != fold(y)) return false;
  }
  return true;
}

const reference_cost* reference_find_cost(const std::vector<reference_cost>& table,
                                          const char* name) {
  for (const reference_cost& e : table) {
    if (reference_same_name(e.name, name)) return &e;
  }
  return nullptr;
}

std::vector<reference_cost> reference_cost_table(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == 0x1A) break;
    if (c != '\r') text += c;
  }
  std::vector<reference_cost> table;
  if (text.empty()) return table;
  std::FILE* in = fmemopen(&text[0], text.size(), "r");
  if (in == nullptr) std::abort();
  char line[90];
  // The leading space skips blank lines too. A line over 85 characters is split: of 100, the first
  // 85 give the name and the other 15 are read as its cost.
  while (table.size() < 400 && std::fscanf(in, " %85[^\n]", line) == 1) {
    reference_cost e;
    std::memset(e.name, 0, sizeof e.name);
    std::strncpy(e.name, line, 8);
    // A last name with no line after it still makes an entry, at cost 0.
    e.value = std::fscanf(in, " %85[^\n]", line) == 1 ? reference_value(line) : 0.0;
    table.push_back(e);
  }
  std::fclose(in);
  return table;
}
