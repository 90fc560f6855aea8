#include "platform/codepage.h"

#include "tarveld/names.h"

namespace {

// Whether the name is word (in upper case), and then the number that follows
// it, 0 when none or when only digits do not follow.
bool starts_with(const unsigned char* name, std::size_t n, const char* word, std::size_t* rest) {
  std::size_t i = 0;
  for (; word[i] != 0; i++) {
    if (i >= n || fold_name_char(name[i]) != static_cast<unsigned char>(word[i])) return false;
  }
  *rest = i;
  return true;
}

unsigned number_at(const unsigned char* name, std::size_t n, std::size_t from) {
  if (from >= n || n - from > 5) return 0;
  unsigned value = 0;
  for (std::size_t i = from; i < n; i++) {
    if (name[i] < '0' || name[i] > '9') return 0;
    value = value * 10 + static_cast<unsigned>(name[i] - '0');
  }
  return value;
}

struct named_page {
  char name[12];
  unsigned code_page;
};

// The names that carry no number of the code page.
const named_page other_names[] = {
    {"ASCII", 20127}, {"MACINTOSH", 10000}, {"BIG5", 950},    {"KSC5601", 949},
    {"JOHAB", 1361},  {"GB2312", 936},      {"ANSI_1200", 0},  // UTF-16: not a byte encoding
};

}  // namespace

unsigned code_page_named(const unsigned char* name, std::size_t n) {
  std::size_t rest = 0;
  for (const named_page& p : other_names) {
    if (starts_with(name, n, p.name, &rest) && rest == n) return p.code_page;
  }
  if (starts_with(name, n, "ANSI_", &rest) || starts_with(name, n, "DOS", &rest)) {
    return number_at(name, n, rest);
  }
  if (starts_with(name, n, "ISO8859-", &rest)) {
    unsigned part = number_at(name, n, rest);
    return part >= 1 && part <= 16 ? 28590 + part : 0;
  }
  return 0;
}

bool code_page_lead_byte(unsigned code_page, unsigned char b) {
  switch (code_page) {
    case code_page_japanese:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case code_page_simplified_chinese:
    case code_page_korean:
    case code_page_traditional_chinese:
      return b >= 0x81 && b <= 0xFE;
    case code_page_johab:
      return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default:
      return false;
  }
}
