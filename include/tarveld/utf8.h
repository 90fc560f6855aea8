// UTF-8 as the drawing's names and the bill's text need it: encoding a code
// point, and telling the well-formed sequences from the rest.
#ifndef TARVELD_UTF8_H
#define TARVELD_UTF8_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

constexpr char32_t replacement_character = 0xFFFD;

// Appends the UTF-8 bytes of code_point (at most U+10FFFF).
inline void append_utf8(std::string* out, char32_t code_point) {
  auto byte = [out](char32_t value) { out->push_back(static_cast<char>(value)); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | code_point >> 6);
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | code_point >> 12);
    byte(0x80 | (code_point >> 6 & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | code_point >> 18);
    byte(0x80 | (code_point >> 12 & 0x3F));
    byte(0x80 | (code_point >> 6 & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
}

// Whether the n bytes at p are printable ASCII (0x20 to 0x7E), none of them
// the byte also: text that stands as it is in UTF-8 and in the code pages
// that keep ASCII. Eight bytes a step, for the millions of names and account
// lines of a large drawing: a byte below 0x20 sets its high bit in w - 0x20
// where its own is clear, one of 0x7F or more sets it in w | (w + 1), and
// the byte also leaves a zero in w ^ also, found as a byte below 1.
inline bool printable_ascii(const unsigned char* p, std::size_t n, unsigned char also = 0x7F) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    std::uint64_t x = w ^ (ones * also);
    if ((((w - ones * 0x20) & ~w) | (w + ones) | w | ((x - ones) & ~x)) & highs) return false;
  }
  for (; i < n; i++) {
    if (p[i] < 0x20 || p[i] >= 0x7F || p[i] == also) return false;
  }
  return true;
}

struct utf8_sequence {
  char32_t code_point;  // when well formed
  std::size_t length;   // the bytes of the sequence, or of the longest start of one (at least 1)
  bool well_formed;
};

// The sequence that starts at p (n bytes left, at least 1). The ranges of the
// second byte after E0, ED, F0 and F4 rule out overlong forms, surrogates and
// code points above U+10FFFF.
inline utf8_sequence utf8_sequence_at(const unsigned char* p, std::size_t n) {
  unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1, true};
  std::size_t continuations;
  char32_t code_point;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {replacement_character, 1, false};
  }
  std::size_t length = 1;
  for (; length <= continuations; length++) {
    if (length >= n || p[length] < low || p[length] > high) {
      return {replacement_character, length, false};
    }
    code_point = code_point << 6 | (p[length] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, length, true};
}

// Whether the n bytes at p are well-formed UTF-8 throughout; *multi_byte,
// when given, then says whether any of its sequences is longer than a byte
// (false for plain ASCII).
inline bool well_formed_utf8(const unsigned char* p, std::size_t n, bool* multi_byte = nullptr) {
  bool longer = false;
  for (std::size_t i = 0; i < n;) {
    utf8_sequence next = utf8_sequence_at(p + i, n - i);
    if (!next.well_formed) return false;
    longer = longer || next.length > 1;
    i += next.length;
  }
  if (multi_byte != nullptr) *multi_byte = longer;
  return true;
}

// UTF-8 text with each control character (U+0000 to U+001F, U+007F) as
// U+FFFD, for text from a file that a message or a list shows: it can then
// neither steer a terminal, start a line of its own, nor end a C string
// early. UTF-8 holds a byte below 0x80 only as that character itself.
inline std::string without_controls(std::string_view utf8) {
  std::string clean;
  clean.reserve(utf8.size());
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      append_utf8(&clean, replacement_character);
    } else {
      clean.push_back(c);
    }
  }
  return clean;
}

#endif  // TARVELD_UTF8_H
