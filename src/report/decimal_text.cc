#include "report/decimal_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Positional digits beyond 1e16 would be the double's exact integer value
// ("123456789012345683968"), not the shortest that reads back; below 1e-4
// the leading zeros outgrow an exponent. Python's repr draws the same lines.
constexpr int lowest_positional_exponent = -4;
constexpr int first_exponent_written = 16;

// "-1.2345678901234567e-308" and "-0.00012345678901234567" both fit.
constexpr std::size_t longest_decimal = 32;

// "-" and the 309 digits of the largest double, the point and the cents.
constexpr std::size_t longest_amount = 320;

}  // namespace

std::string shortest_decimal(double value) {
  if (std::isnan(value) || value == 0.0) return "0";
  if (std::isinf(value)) value = std::copysign(DBL_MAX, value);
  char text[longest_decimal];
  std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  const char* exponent_sign = std::find(text, written.ptr, 'e') + 1;
  int exponent = 0;
  std::from_chars(exponent_sign + (*exponent_sign == '+' ? 1 : 0), written.ptr, exponent);
  if (exponent >= lowest_positional_exponent && exponent < first_exponent_written) {
    written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  }
  return std::string(text, written.ptr);
}

std::string printed_amount(double value) {
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) value = std::copysign(DBL_MAX, value);
  char text[longest_amount];
  int n = std::snprintf(text, sizeof text, "%.2f", value);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text) return shortest_decimal(value);
  std::string amount(text, static_cast<std::size_t>(n));
  while (amount.back() == '0') amount.pop_back();
  if (amount.back() == '.') amount.pop_back();
  // -0.004 prints as -0.00: an amount of nothing, whatever its sign.
  if (amount == "-0") amount = "0";
  return amount;
}
