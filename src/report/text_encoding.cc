#include "report/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "tarveld/utf8.h"

namespace {

struct code_point_range {
  char32_t first, last;
};

#include "report/text_widths.inc"

// Code page 437, the DOS default, bytes 0x80 to 0xFF: the mapping of
// Unicode's own table of the code page (the one that Python's cp437 codec
// is made from).
constexpr char16_t code_page_437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

const unsigned char* bytes_at(std::string_view text, std::size_t at) {
  return reinterpret_cast<const unsigned char*>(text.data()) + at;
}

template <std::size_t size>
bool in_ranges(const code_point_range (&ranges)[size], char32_t code_point) {
  auto after = std::upper_bound(
      std::begin(ranges), std::end(ranges), code_point,
      [](char32_t value, const code_point_range& range) { return value < range.first; });
  return after != std::begin(ranges) && code_point <= std::prev(after)->last;
}

std::size_t columns_of(char32_t code_point) {
  if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) return 0;
  if (in_ranges(zero_width_ranges, code_point)) return 0;
  if (in_ranges(wide_ranges, code_point)) return 2;
  return 1;
}

}  // namespace

std::string to_utf8(std::string_view text, name_encoding encoding) {
  std::string out;
  out.reserve(text.size());
  if (encoding == name_encoding::dos_code_page) {
    for (char c : text) {
      auto byte = static_cast<unsigned char>(c);
      append_utf8(&out, byte < 0x80 ? char32_t{byte} : char32_t{code_page_437_high[byte - 0x80]});
    }
    return out;
  }
  // A broken sequence becomes one U+FFFD for the longest start of a
  // well-formed one, as Python decodes it.
  for (std::size_t at = 0; at < text.size();) {
    utf8_sequence next = utf8_sequence_at(bytes_at(text, at), text.size() - at);
    if (next.well_formed) {
      out.append(text.substr(at, next.length));
    } else {
      append_utf8(&out, replacement_character);
    }
    at += next.length;
  }
  return out;
}

std::string name_to_utf8(std::string_view text, name_encoding encoding) {
  return without_controls(to_utf8(text, encoding));
}

std::size_t display_columns(std::string_view utf8) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    // Printable ASCII, most of every name, takes a column a byte.
    unsigned char b = static_cast<unsigned char>(utf8[at]);
    if (b >= 0x20 && b < 0x7F) {
      columns++;
      at++;
      continue;
    }
    utf8_sequence next = utf8_sequence_at(bytes_at(utf8, at), utf8.size() - at);
    columns += columns_of(next.code_point);
    at += next.length;
  }
  return columns;
}
