// The price cell of a price list, as spreadsheets write it: a plain decimal,
// or one dressed in a currency and a locale's separators.
#ifndef TARVELD_PRICE_TEXT_H
#define TARVELD_PRICE_TEXT_H

#include <string_view>

enum class price_text_kind {
  price,       // value holds the price
  empty,       // nothing but blanks: no price given
  unreadable,  // not a price, or one that reads two ways
  too_large,   // a number beyond a double's range
};

struct price_reading {
  price_text_kind kind;
  double value;  // when kind is price; 0 otherwise
};

// Reads a price cell (UTF-8) of a list whose fields are split by separator
// (',', ';' or '\t'). Blanks around the text (spaces, tabs, no-break spaces)
// are dropped. Taken as a price:
// - a plain decimal, with an optional exponent: "12.5", ".5", "1e-05";
// - a leading "-" (or U+2212) or "+";
// - one currency before or after the number, with or without a blank: a
//   sign ("$", "€", "£", "¥", ...), an ISO 4217 code in capitals ("EUR",
//   "CHF"), a few letters before "$" ("US$") or a local abbreviation ("kr");
// - a grouped number: groups of three digits after a first group of one to
//   three (which does not start with 0), split by ",", ".", a blank, a
//   no-break space or an apostrophe, and an optional decimal part after the
//   other one of "." and ",": "1,149.99", "1.149,99", "1 149,99", "1'149".
// A single "," or "." with one to three digits before it and exactly three
// after it ("1,149") is a decimal mark or a thousands separator; only the
// list's separator tells which: a ";" list is written where "," is the
// decimal mark, so there "1,149" is 1.149 and "1.149" reads two ways; in the
// others "1.149" is the plain decimal and "1,149" reads two ways. Anything
// else ("12.3.4", "abc", "12 pcs", two currencies) is unreadable. Beyond a
// double's range it is too_large; too small for one it is 0.
price_reading read_price_text(std::string_view text, char separator);

// The decimal mark that a list split by separator is written with, where
// nothing else tells: ',' for ';', '.' for the others.
char separator_decimal_mark(char separator);

// The same, with the decimal mark ('.' or ',') that a single "." or ","
// before three digits is taken as, or 0 where it reads two ways whichever
// it is; where it is the other mark, it groups when other_groups (the
// decimal mark is known), else it reads two ways (the mark is a guess).
// *shows, when given, is set to the decimal mark that the cell shows by
// itself, 0 for none: the last of two kinds ("1,149.99": '.'), the other
// one of a mark that groups ("1.149.000": ','), or a single mark before
// other than three digits or after a 0 ("12,5", "0.125").
price_reading read_price_cell(std::string_view text, char decimal_mark, bool other_groups,
                              char* shows = nullptr);

#endif  // TARVELD_PRICE_TEXT_H
