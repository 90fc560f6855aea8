// Costs and totals as the data formats write them.
#ifndef TARVELD_DECIMAL_TEXT_H
#define TARVELD_DECIMAL_TEXT_H

#include <string>

// The shortest decimal that reads back as the same double, whatever the
// locale: "249.5", "85", "0.1". Positional from 1e-4 up to below 1e16,
// with an exponent beyond ("1e-05", "1e+16", "1.7976931348623157e+308"),
// as Python's repr and the C library's %e spell it, without repr's ".0".
// Zero of either sign is "0". An infinity is held at the largest double
// with its sign, as the text list holds it; a NaN (which no bill holds) is
// "0", so that the output stays a number that every reader takes.
std::string shortest_decimal(double value);

// The amount that the text list prints for value, to the cent and by the
// list's own rounding (printf's %.2f), written as the shortest decimal of
// that amount: "3899.74", "14970", "0.5", and always positional, so that a
// sum of such amounts in decimal is the sum of what the list shows. An
// amount of zero of either sign is "0"; an infinity is held at the largest
// double with its sign and a NaN is "0", as in shortest_decimal.
std::string printed_amount(double value);

#endif  // TARVELD_DECIMAL_TEXT_H
