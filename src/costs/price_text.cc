#include "costs/price_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_capital(char c) {
  return c >= 'A' && c <= 'Z';
}

bool is_letter(char c) {
  return is_capital(c) || (c >= 'a' && c <= 'z');
}

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The blanks that spreadsheets put around numbers and between their groups:
// a space, a tab, a no-break space, a narrow no-break space, a thin space.
constexpr std::string_view blanks[] = {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};

std::size_t blank_at_start(std::string_view text) {
  for (std::string_view b : blanks) {
    if (starts_with(text, b)) return b.size();
  }
  return 0;
}

std::size_t blank_at_end(std::string_view text) {
  for (std::string_view b : blanks) {
    if (ends_with(text, b)) return b.size();
  }
  return 0;
}

std::string_view trimmed(std::string_view text) {
  for (std::size_t n; (n = blank_at_start(text)) != 0;) text.remove_prefix(n);
  for (std::size_t n; (n = blank_at_end(text)) != 0;) text.remove_suffix(n);
  return text;
}

constexpr std::string_view currency_signs[] = {
    "$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5", "\xC2\xA2", "\xC2\xA4", "\xE2\x82\xB9",
    "\xE2\x82\xBD", "\xE2\x82\xA9", "\xE2\x82\xAA", "\xE2\x82\xBA", "\xE2\x82\xAB",
    "\xE2\x82\xB4", "\xE2\x82\xA6", "\xE2\x82\xB1", "\xE2\x82\xA3", "\xE2\x82\xA1",
    "\xE2\x82\xB2", "\xE2\x82\xB5", "\xE2\x82\xB8", "\xE2\x82\xBC", "\xE2\x82\xBE",
    "\xE0\xB8\xBF"};
// Abbreviations that local number formats write in place of a sign.
constexpr std::string_view currency_words[] = {"kr.", "kr", "Kr", "Fr.", "Fr", "z\xC5\x82",
                                               "K\xC4\x8D", "Ft", "Rs.", "Rs", "lei"};

// The length of the currency at the start of text, 0 when none is there. A
// word must not run on into letters.
std::size_t currency_at_start(std::string_view text) {
  for (std::string_view sign : currency_signs) {
    if (starts_with(text, sign)) return sign.size();
  }
  std::size_t capitals = 0;
  while (capitals < text.size() && capitals < 4 && is_capital(text[capitals])) capitals++;
  if (capitals >= 1 && capitals <= 3 && capitals < text.size() && text[capitals] == '$') {
    return capitals + 1;  // US$, A$, HK$
  }
  if (capitals == 3 && (text.size() == 3 || !is_letter(text[3]))) return 3;
  for (std::string_view word : currency_words) {
    if (starts_with(text, word) && (text.size() == word.size() || !is_letter(text[word.size()]))) {
      return word.size();
    }
  }
  return 0;
}

std::size_t currency_at_end(std::string_view text) {
  for (std::string_view sign : currency_signs) {
    if (ends_with(text, sign)) return sign.size();
  }
  auto letter_before = [&](std::size_t length) {
    return text.size() > length && is_letter(text[text.size() - length - 1]);
  };
  std::size_t n = text.size();
  if (n >= 3 && is_capital(text[n - 1]) && is_capital(text[n - 2]) && is_capital(text[n - 3]) &&
      !letter_before(3)) {
    return 3;
  }
  for (std::string_view word : currency_words) {
    if (ends_with(text, word) && !letter_before(word.size())) return word.size();
  }
  return 0;
}

// The separators a number may hold between its digits, each as one kind.
enum mark : char { point = '.', comma = ',', group_blank = ' ', apostrophe = '\'' };

// The mark at the start of text and its length in bytes, 0 when none is.
std::size_t mark_at(std::string_view text, mark* m) {
  if (text[0] == '.' || text[0] == ',') {
    *m = static_cast<mark>(text[0]);
    return 1;
  }
  if (text[0] == '\'') {
    *m = apostrophe;
    return 1;
  }
  if (starts_with(text, "\xE2\x80\x99")) {  // the typographic apostrophe
    *m = apostrophe;
    return 3;
  }
  std::size_t n = blank_at_start(text);
  if (n != 0 && text[0] != '\t') *m = group_blank;
  return text[0] == '\t' ? 0 : n;
}

// Whether digits can be the first group of a grouped number.
bool first_group(std::string_view digits) {
  return !digits.empty() && digits.size() <= 3 && digits[0] != '0';
}

// The number's value; infinite beyond a double's range, 0 below it.
double number_value(const std::string& number) {
  // The program never sets a locale, so the decimal point is always '.'.
  int saved_errno = errno;
  errno = 0;
  double value = std::strtod(number.c_str(), nullptr);
  errno = saved_errno;
  return value;
}

// The plain decimal grammar of the cost lines: digits, an optional point
// and fraction, an optional exponent; the whole text.
bool plain_decimal(std::string_view text) {
  std::size_t i = 0, digits = 0;
  while (i < text.size() && is_digit(text[i])) i++, digits++;
  if (i < text.size() && text[i] == '.') {
    i++;
    while (i < text.size() && is_digit(text[i])) i++, digits++;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    i++;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) i++;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) i++, exponent_digits++;
    if (exponent_digits == 0) return false;
  }
  return i == text.size();
}

// The number without sign or currency, as "digits.digits" for strtod; false
// when it does not read as exactly one number. A single "." or "," that
// may group three digits is the decimal mark where it is decimal_mark;
// where it is the other one it groups when other_groups, and else reads two
// ways. *shows, when given, is the decimal mark that the number itself
// shows ('.' or ','), 0 for none.
bool normalized_number(std::string_view body, char decimal_mark, bool other_groups,
                       std::string* number, char* shows) {
  char ignored;
  if (shows == nullptr) shows = &ignored;
  *shows = 0;
  if (body.empty()) return false;
  if (body.find_first_of("eE") != std::string_view::npos) {
    if (!plain_decimal(body)) return false;
    if (body.find('.') != std::string_view::npos) *shows = '.';
    number->assign(body);
    return true;
  }
  // Runs of digits and the marks between them: runs[0] marks[0] runs[1] ...
  std::string_view runs[64];
  mark marks[63];
  std::size_t count = 0;  // marks
  std::size_t run_start = 0, i = 0;
  while (i < body.size()) {
    if (is_digit(body[i])) {
      i++;
      continue;
    }
    mark m;
    std::size_t n = mark_at(body.substr(i), &m);
    if (n == 0 || count == 63) return false;
    runs[count] = body.substr(run_start, i - run_start);
    marks[count++] = m;
    i += n;
    run_start = i;
  }
  runs[count] = body.substr(run_start);
  if (count == 0) {
    number->assign(runs[0]);
    return true;
  }
  // Which mark is the decimal mark, if any: the last one when two kinds
  // are written; none when one kind is written more than once.
  mark last = marks[count - 1];
  bool two_kinds = false;
  for (std::size_t k = 0; k + 1 < count; k++) {
    if (marks[k] != last) two_kinds = true;
  }
  bool has_decimal;
  char shown = 0;
  if (two_kinds) {
    if (last != point && last != comma) return false;
    mark grouping = marks[0];
    for (std::size_t k = 0; k + 1 < count; k++) {
      if (marks[k] != grouping) return false;
    }
    has_decimal = true;
    shown = last;
  } else if (count > 1 || last == group_blank || last == apostrophe) {
    has_decimal = false;
    // Groups of points are written where the comma is the decimal mark,
    // and the other way round.
    if (last == point) shown = comma;
    if (last == comma) shown = point;
  } else {
    // One point or comma: "1,149" is a grouped number or a decimal one
    // unless something else says which mark is the decimal mark.
    bool could_be_grouped = first_group(runs[0]) && runs[1].size() == 3;
    if (could_be_grouped && last != decimal_mark) {
      if (!other_groups || (decimal_mark != point && decimal_mark != comma)) return false;
      has_decimal = false;
    } else {
      has_decimal = true;
    }
    if (!could_be_grouped) shown = last;
  }
  std::size_t groups = has_decimal ? count : count + 1;
  if (groups > 1) {
    if (!first_group(runs[0])) return false;
    for (std::size_t k = 1; k < groups; k++) {
      if (runs[k].size() != 3) return false;
    }
  }
  number->clear();
  for (std::size_t k = 0; k < groups; k++) number->append(runs[k]);
  if (has_decimal) {
    if (number->empty() && runs[count].empty()) return false;
    number->push_back('.');
    number->append(runs[count]);
  }
  *shows = shown;
  return true;
}

}  // namespace

char separator_decimal_mark(char separator) {
  return separator == ';' ? ',' : '.';
}

price_reading read_price_text(std::string_view text, char separator) {
  return read_price_cell(text, separator_decimal_mark(separator), false);
}

price_reading read_price_cell(std::string_view text, char decimal_mark, bool other_groups,
                              char* shows) {
  const price_reading unreadable = {price_text_kind::unreadable, 0.0};
  if (shows != nullptr) *shows = 0;
  text = trimmed(text);
  if (text.empty()) return {price_text_kind::empty, 0.0};
  bool negative = false, signed_ = false, currency = false;
  // A sign and a currency before the number, in either order.
  for (int k = 0; k < 2 && !text.empty(); k++) {
    std::size_t n;
    if (!signed_ && (text[0] == '-' || text[0] == '+')) {
      negative = text[0] == '-';
      n = 1;
      signed_ = true;
    } else if (!signed_ && starts_with(text, "\xE2\x88\x92")) {  // U+2212 MINUS SIGN
      negative = true;
      n = 3;
      signed_ = true;
    } else if (!currency && (n = currency_at_start(text)) != 0) {
      currency = true;
    } else {
      break;
    }
    text = trimmed(text.substr(n));
  }
  if (!currency) {
    std::size_t n = currency_at_end(text);
    if (n != 0) text = trimmed(text.substr(0, text.size() - n));
  }
  std::string number = negative ? "-" : "";
  std::string digits;
  if (!normalized_number(text, decimal_mark, other_groups, &digits, shows)) return unreadable;
  number += digits;
  double value = number_value(number);
  // No price of a bill is that large: it would stand as the largest
  // double, and every total with it.
  if (std::isinf(value)) return {price_text_kind::too_large, 0.0};
  return {price_text_kind::price, value};
}
