/*
 * Decides whether a cost line is written plainly, and notes the entries whose line is not.
 * read_noted_cost converts the line with cost_value and passes the range result on to
 * plain_cost_text, which looks at what follows the number. A note never changes the cost: the
 * value returned is the same with or without a list to add to.
 */
#include "costs/cost_text.h"

#include <algorithm>
#include <cstring>

#include "costs/cost_table.h"

namespace {

// The alphabetic codes of ISO 4217, current and funds codes, sorted.
const char currency_codes[][4] = {
    "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT",
    "BGN", "BHD", "BIF", "BMD", "BND", "BOB", "BOV", "BRL", "BSD", "BTN", "BWP", "BYN", "BZD",
    "CAD", "CDF", "CHE", "CHF", "CHW", "CLF", "CLP", "CNY", "COP", "COU", "CRC", "CUC", "CUP",
    "CVE", "CZK", "DJF", "DKK", "DOP", "DZD", "EGP", "ERN", "ETB", "EUR", "FJD", "FKP", "GBP",
    "GEL", "GHS", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HRK", "HTG", "HUF", "IDR",
    "ILS", "INR", "IQD", "IRR", "ISK", "JMD", "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW",
    "KRW", "KWD", "KYD", "KZT", "LAK", "LBP", "LKR", "LRD", "LSL", "LYD", "MAD", "MDL", "MGA",
    "MKD", "MMK", "MNT", "MOP", "MRU", "MUR", "MVR", "MWK", "MXN", "MXV", "MYR", "MZN", "NAD",
    "NGN", "NIO", "NOK", "NPR", "NZD", "OMR", "PAB", "PEN", "PGK", "PHP", "PKR", "PLN", "PYG",
    "QAR", "RON", "RSD", "RUB", "RWF", "SAR", "SBD", "SCR", "SDG", "SEK", "SGD", "SHP", "SLE",
    "SLL", "SOS", "SRD", "SSP", "STN", "SVC", "SYP", "SZL", "THB", "TJS", "TMT", "TND", "TOP",
    "TRY", "TTD", "TWD", "TZS", "UAH", "UGX", "USD", "USN", "UYI", "UYU", "UYW", "UZS", "VED",
    "VES", "VND", "VUV", "WST", "XAF", "XAG", "XAU", "XBA", "XBB", "XBC", "XBD", "XCD", "XDR",
    "XOF", "XPD", "XPF", "XPT", "XSU", "XTS", "XUA", "XXX", "YER", "ZAR", "ZMW", "ZWG", "ZWL",
};

bool is_upper(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}

bool is_letter(unsigned char c) {
  return is_upper(c) || (c >= 'a' && c <= 'z');
}

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t';
}

// A code is three capitals not followed by a letter, so "EUR" is one but "EUROS" is not. The tests
// run left to right and stop at the terminator, so nothing beyond the text's end is read.
bool currency_code_at(const unsigned char* p) {
  if (!is_upper(p[0]) || !is_upper(p[1]) || !is_upper(p[2]) || is_letter(p[3])) return false;
  char code[4] = {static_cast<char>(p[0]), static_cast<char>(p[1]), static_cast<char>(p[2]), 0};
  // The search compares by strcmp, so a code added to the table must keep its byte order or
  // lookups can miss.
  return std::binary_search(std::begin(currency_codes), std::end(currency_codes), code,
                            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

// The currency signs of Unicode (general category Sc).
bool currency_sign(unsigned long cp) {
  return cp == '$' || (cp >= 0xA2 && cp <= 0xA5) || cp == 0x58F || cp == 0x60B || cp == 0x7FE ||
         cp == 0x7FF || cp == 0x9F2 || cp == 0x9F3 || cp == 0x9FB || cp == 0xAF1 || cp == 0xBF9 ||
         cp == 0xE3F || cp == 0x17DB || (cp >= 0x20A0 && cp <= 0x20C0) || cp == 0xA838 ||
         cp == 0xFDFC || cp == 0xFE69 || cp == 0xFF04 || cp == 0xFFE0 || cp == 0xFFE1 ||
         cp == 0xFFE5 || cp == 0xFFE6;
}

// A currency sign at p, in whichever code the cost file is written: UTF-8,
// Windows-1252 (0x80 is the euro, 0xA2 to 0xA5 cent, pound, currency and
// yen, as in Latin-1) or code page 437 (0x9B to 0x9D cent, pound, yen). None
// of those single bytes can start a UTF-8 sequence.
bool currency_sign_at(const unsigned char* p) {
  unsigned char b = p[0];
  if (b == '$' || b == 0x80 || (b >= 0x9B && b <= 0x9D) || (b >= 0xA2 && b <= 0xA5)) return true;
  unsigned long cp = 0;
  // The pound sign C2 A3 gives 0xA3 here, and the euro sign E2 82 AC gives 0x20AC below. Each
  // following byte is checked before the next is read, so a sequence cut short by the terminator
  // leaves cp at 0, which is no sign.
  if (b >= 0xC2 && b <= 0xDF && (p[1] & 0xC0) == 0x80) {
    cp = ((b & 0x1FUL) << 6) | (p[1] & 0x3FUL);
  } else if (b >= 0xE0 && b <= 0xEF && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    cp = ((b & 0x0FUL) << 12) | ((p[1] & 0x3FUL) << 6) | (p[2] & 0x3FUL);
  }
  return currency_sign(cp);
}

}  // namespace

// "12.50" and "12.50 each" are plain; "n/a", "12.50 EUR" and "12.50 $" are not.
bool plain_cost_text(const char* line, bool out_of_range) {
  int n = cost_number_length(line);
  if (n == 0 || out_of_range) return false;
  const unsigned char* rest = reinterpret_cast<const unsigned char*>(line + n);
  if (*rest == 0) return true;
  // Text joined to the number may be more of it: "1,250.00" is read as 1 and leaves ",250.00".
  if (!is_blank(*rest)) return false;
  while (is_blank(*rest)) rest++;
  if (*rest == 0) return true;
  // Digits after a blank may belong to the number too, as in "1 250", which is read as 1.
  if (*rest >= '0' && *rest <= '9') return false;
  return !currency_sign_at(rest) && !currency_code_at(rest);
}

double read_noted_cost(const char* text, unsigned long line, std::vector<cost_note>* notes) {
  // Set here because cost_value leaves it alone when the line begins with no number.
  bool out_of_range = false;
  double value = cost_value(text, &out_of_range);
  if (notes != nullptr && !plain_cost_text(text, out_of_range)) {
    notes->push_back({line, text, value, false});
  }
  return value;
}

// The note carries the name in place of a cost text, with the name's line, and its last field is
// true where read_noted_cost gives false.
double note_missing_cost(const char* name, unsigned long line, std::vector<cost_note>* notes) {
  if (notes != nullptr) notes->push_back({line, name, 0.0, true});
  return 0.0;
}
