/*
 * Checks the reading of price cells against tables that pair a text with the kind and value
 * expected of it. One table goes through read_price_text with a list separator; two smaller ones
 * call read_price_cell directly, for the decimal mark a cell shows by itself and for what the mark
 * passed in changes. A last test reads a number far longer than a double's precision. The
 * expectations do not end a test, so one failing row leaves the later rows checked.
 */
#include "costs/price_text.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Short names for the kinds, so that a table row stays on one line.
constexpr price_text_kind price = price_text_kind::price;
constexpr price_text_kind empty = price_text_kind::empty;
constexpr price_text_kind unreadable = price_text_kind::unreadable;
constexpr price_text_kind too_large = price_text_kind::too_large;

struct price_case {
  // UTF-8 bytes. A literal is split after a hex escape that a digit follows, as in "\xA0" "40",
  // because the escape would otherwise take the digits in as its own.
  const char* text;
  // Part of what is tested: "1,149" is 1.149 in a ';' list but unreadable in a ',' one.
  char separator;
  price_text_kind kind;
  // 0 for every kind but price; "1e-999" is a price whose value is 0 as well, so the kind has to
  // be checked too.
  double value;
};

// What each price text reads as, in a list of each separator.
const price_case price_cases[] = {
    // Plain decimals, as TARVELD's own bill and most programs write them.
    {"189.00", ',', price, 189.0},
    {"12.5", ';', price, 12.5},
    {"0.125", ',', price, 0.125},
    {"0.125", ';', price, 0.125},
    {".5", ',', price, 0.5},
    {"85", '\t', price, 85.0},
    {"1e-05", ',', price, 1e-05},
    {"1.7976931348623157e+308", ',', price, DBL_MAX},
    {"1e999", ',', too_large, 0.0},
    {"-1e999", ',', too_large, 0.0},
    {"$ 1E400", ';', too_large, 0.0},
    {"1e-999", ',', price, 0.0},
    {"  12.50\t", ',', price, 12.5},
    {"\xC2\xA0" "40", ',', price, 40.0},
    {"-5", ',', price, -5.0},
    {"+5", ',', price, 5.0},
    {"\xE2\x88\x92" "5", ',', price, -5.0},
    // Currencies before and after.
    {"$189.00", ',', price, 189.0},
    {"\xE2\x82\xAC" "12.80", ',', price, 12.8},
    {"12.80 EUR", ',', price, 12.8},
    {"12.80EUR", ',', price, 12.8},
    {"CHF 40", ',', price, 40.0},
    {"US$ 7", ',', price, 7.0},
    {"12,50 \xE2\x82\xAC", ';', price, 12.5},
    {"12,50 kr", ';', price, 12.5},
    {"\xC2\xA3" "3", '\t', price, 3.0},
    {"-$5.25", ',', price, -5.25},
    {"$-5.25", ',', price, -5.25},
    {"- 5", ',', price, -5.0},
    // Grouped numbers and decimal commas that read one way only.
    {"1,149.99", ',', price, 1149.99},
    {"1.149,99", ';', price, 1149.99},
    {"1.149,99", ',', price, 1149.99},
    {"1 149,99", ';', price, 1149.99},
    {"1\xC2\xA0" "149,99", ';', price, 1149.99},
    {"1\xE2\x80\xAF" "149,99", ';', price, 1149.99},
    {"1'149.50", ',', price, 1149.5},
    {"1\xE2\x80\x99" "149.50", ',', price, 1149.5},
    {"1,149,000", ',', price, 1149000.0},
    {"1.149.000", ';', price, 1149000.0},
    {"1.149.000,5", ';', price, 1149000.5},
    {"1 149", '\t', price, 1149.0},
    {"329,50", ';', price, 329.5},
    {"329,50", ',', price, 329.5},
    {"329,5", '\t', price, 329.5},
    {"0,125", ',', price, 0.125},
    {"1234,567", ',', price, 1234.567},
    {"1,1490", ',', price, 1.149},
    {"1,149", ';', price, 1.149},
    {"1.149", ',', price, 1.149},
    {"1.149", '\t', price, 1.149},
    {"$1,149.99", ',', price, 1149.99},
    {"1.149,99 EUR", ';', price, 1149.99},
    // Nothing given.
    {"", ',', empty, 0.0},
    {"  \t ", ';', empty, 0.0},
    // What cannot be read without guessing.
    {"1,149", ',', unreadable, 0.0},
    {"1,149", '\t', unreadable, 0.0},
    {"1.149", ';', unreadable, 0.0},
    {"12.3.4", ',', unreadable, 0.0},
    {"12,3,4", ';', unreadable, 0.0},
    {"1,14.99", ',', unreadable, 0.0},
    {"01,149.00", ',', unreadable, 0.0},
    {"1,,5", ';', unreadable, 0.0},
    {"1.5,5.5", ',', unreadable, 0.0},
    {"1 149 .5", ',', unreadable, 0.0},
    {"12 5", ',', unreadable, 0.0},
    {"abc", ',', unreadable, 0.0},
    {"n/a", ',', unreadable, 0.0},
    {"-", ',', unreadable, 0.0},
    {"$", ',', unreadable, 0.0},
    {".", ',', unreadable, 0.0},
    {"EUR", ',', unreadable, 0.0},
    {"12.50 each", ',', unreadable, 0.0},
    {"12 pcs", ',', unreadable, 0.0},
    {"$12 USD", ',', unreadable, 0.0},
    {"5-", ',', unreadable, 0.0},
    {"--5", ',', unreadable, 0.0},
    {"1e", ',', unreadable, 0.0},
    {"1,5e3", ';', unreadable, 0.0},
    {"inf", ',', unreadable, 0.0},
    {"nan", ',', unreadable, 0.0},
    {"0x10", ',', unreadable, 0.0},
    {"(5.00)", ',', unreadable, 0.0},
    {"12.5\t7", ',', unreadable, 0.0},
    {"ABCD 5", ',', unreadable, 0.0},
};

TEST(PriceText, TableOfTexts) {
  for (const price_case& c : price_cases) {
    price_reading read = read_price_text(c.text, c.separator);
    // Names the row in either failure below; a tab is spelled out as \t, since it would not show
    // in the message.
    SCOPED_TRACE(std::string("\"") + c.text + "\" in a '" +
                 (c.separator == '\t' ? std::string("\\t") : std::string(1, c.separator)) +
                 "' list");
    EXPECT_EQ(read.kind, c.kind);
    // Compared exactly, without a tolerance: the reading must give the same double as the compiler
    // makes of the literal, up to DBL_MAX.
    EXPECT_EQ(read.value, c.value);
  }
}

// The decimal mark a cell shows by itself, and how a cell that may group
// three digits reads by the mark it is given.
TEST(PriceText, CellsShowTheirDecimalMark) {
  const struct {
    const char* text;
    // 0 where the cell settles nothing: "1 149" reads as 1149, yet a blank that groups does not
    // tell which mark is the decimal one.
    char shows;
  } shown[] = {
      {"1,149.99", '.'}, {"$1.149,99", ','}, {"1 149,99", ','}, {"1'149.50", '.'},
      {"1.149.000", ','}, {"1,149,000", '.'}, {"12,5", ','},    {"12.50 EUR", '.'},
      {"0.125", '.'},     {"0,125", ','},     {"1234,567", ','}, {"1.5e3", '.'},
      {"1,149", 0},       {"1.149", 0},       {"1 149", 0},      {"85", 0},
      {"", 0},            {"abc", 0},
  };
  for (const auto& c : shown) {
    // No row expects 'x', so a call that leaves shows unset fails, for empty and unreadable texts
    // too.
    char shows = 'x';
    read_price_cell(c.text, 0, false, &shows);
    EXPECT_EQ(shows, c.shows) << c.text;
  }
  const struct {
    const char* text;
    char decimal_mark;
    // Decides "1,149" when the mark is '.': the comma groups and gives 1149 when true, and the
    // cell is unreadable when false. With mark 0 it is unreadable even when true.
    bool other_groups;
    price_text_kind kind;
    double value;
  } read[] = {
      {"1,149", '.', true, price, 1149.0},       {"1,149", ',', true, price, 1.149},
      {"1.149", ',', true, price, 1149.0},       {"1.149", '.', true, price, 1.149},
      {"1,149", '.', false, unreadable, 0.0},    {"1,149", ',', false, price, 1.149},
      {"1,149", 0, true, unreadable, 0.0},       {"1.149", 0, false, unreadable, 0.0},
      {"12,5", 0, false, price, 12.5},           {"1 149", 0, false, price, 1149.0},
  };
  for (const auto& c : read) {
    price_reading r = read_price_cell(c.text, c.decimal_mark, c.other_groups);
    EXPECT_EQ(r.kind, c.kind) << c.text << " with " << c.decimal_mark << c.other_groups;
    EXPECT_EQ(r.value, c.value) << c.text << " with " << c.decimal_mark << c.other_groups;
  }
}

TEST(PriceText, ManyDigitsAreNotCut) {
  // 120 nines are 1e120 less 1, a difference far below a double's precision, so the nearest double
  // is that of 1e120. Dropping the digits past some length would give a number smaller by powers
  // of ten.
  std::string digits(120, '9');
  price_reading read = read_price_text(digits, ',');
  EXPECT_EQ(read.kind, price);
  EXPECT_EQ(read.value, 1e120);
}

}  // namespace
