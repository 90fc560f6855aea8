#include "report/decimal_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

struct decimal_case {
  double value;
  const char* text;
};

TEST(ShortestDecimal, Table) {
  const decimal_case cases[] = {
      {249.5, "249.5"},
      {85, "85"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {16 * 119.95, "1919.2"},
      {39329.75, "39329.75"},
      {-50, "-50"},
      {100000, "100000"},  // the plain shortest form would be 1e+05
      {1e15, "1000000000000000"},
      {9007199254740993.0, "9007199254740992"},
      {1234567890123456.8, "1234567890123456.8"},
      {1e16, "1e+16"},
      {1e22, "1e+22"},
      {2.517779544046383e+16, "2.517779544046383e+16"},
      {1e300, "1e+300"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {-DBL_MAX, "-1.7976931348623157e+308"},
      {0.0001, "0.0001"},
      {0.00012345678901234567, "0.00012345678901234567"},
      {0.00001, "1e-05"},
      {1e-7, "1e-07"},
      {-1e-7, "-1e-07"},
      {DBL_MIN, "2.2250738585072014e-308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {0.0, "0"},
      {-0.0, "0"},
      {std::numeric_limits<double>::infinity(), "1.7976931348623157e+308"},
      {-std::numeric_limits<double>::infinity(), "-1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const decimal_case& c : cases) {
    EXPECT_EQ(shortest_decimal(c.value), c.text) << c.text;
  }
}

// Any double, read back from its text, is the same double (zero aside, whose
// sign is dropped), and its text is plain: no locale's separator, no inf.
TEST(ShortestDecimal, EveryDoubleReadsBack) {
  std::mt19937_64 random(2024);
  for (int i = 0; i < 200000; i++) {
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    std::string text = shortest_decimal(value);
    double back = -1;
    std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(read.ptr, text.data() + text.size()) << text;
    ASSERT_EQ(back, value) << text;
    ASSERT_EQ(text.find_first_not_of("0123456789.e+-"), std::string::npos) << text;
  }
}

// The amounts are the list's, to the cent and rounded as printf rounds the
// double's exact value: 0.125 is exactly halfway and goes to the even cent,
// 1.005 and 2.675 lie just below their halves.
TEST(PrintedAmount, Table) {
  const decimal_case cases[] = {
      {3899.7400000000002, "3899.74"},
      {17210.239999999998, "17210.24"},
      {60 * 249.5, "14970"},
      {0.5, "0.5"},
      {0.1 + 0.2, "0.3"},
      {0.125, "0.12"},
      {0.375, "0.38"},
      {1.005, "1"},
      {2.675, "2.67"},
      {0.005, "0.01"},
      {-50, "-50"},
      {-12.3456, "-12.35"},
      {-0.004, "0"},
      {-0.0, "0"},
      {0.0, "0"},
      {1844674407370.955, "1844674407370.96"},
      {1e16 + 2, "10000000000000002"},
      {1e22, "10000000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const decimal_case& c : cases) {
    EXPECT_EQ(printed_amount(c.value), c.text) << c.text;
  }
}

// The list prints the largest double whole, all 309 digits: so does the
// amount, and an infinity is held there.
TEST(PrintedAmount, TheLargestDoubleWhole) {
  char printed[400];
  std::snprintf(printed, sizeof printed, "%.0f", -DBL_MAX);
  EXPECT_EQ(std::strlen(printed), 310u);
  EXPECT_EQ(printed_amount(-DBL_MAX), printed);
  EXPECT_EQ(printed_amount(-std::numeric_limits<double>::infinity()), printed);
  EXPECT_EQ(printed_amount(1e300).substr(0, 20), "10000000000000000525");
  EXPECT_EQ(printed_amount(1e300).size(), 301u);
}

}  // namespace
