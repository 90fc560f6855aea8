// The ASCII reader's view of its lines, shared by its two files only: the
// masks of the bytes that a code line may hold, 64 bytes at a time, by the
// search the processor has; the one grammar of a code line; and the caches
// of the reader's fast path.
#ifndef TARVELD_DXF_ASCII_LINES_H
#define TARVELD_DXF_ASCII_LINES_H

#include <cstddef>
#include <cstdint>

#include "dxf/dxf_reader.h"

// What each of 64 bytes is, as bit i for byte i.
struct dxf_line_masks {
  std::uint64_t lf;     // '\n'
  std::uint64_t cr;     // '\r'
  std::uint64_t blank;  // ' ' or '\t'
  std::uint64_t digit;  // '0' to '9'
  std::uint64_t zero;   // '0'
};

// The masks of the 64 bytes at p, by the search given (one the processor
// has): every search gives the same masks.
void dxf_masks_of(dxf_line_search search, const unsigned char* p, dxf_line_masks* m);

// The line ends alone among the 64 bytes at p.
std::uint64_t dxf_line_ends(dxf_line_search search, const unsigned char* p);

// Steps over whole groups from at, the start of a code line, to the next
// code line of code 0, by the search given, adding the lines stepped over
// to *lines: returns that line's start, or where it stopped short of it,
// always at a code line's start: at a code line that is no code (the
// reader tells why), or at the last code line begun fewer than 64 bytes
// before end. With keep, a group of code 0 whose value keep does not hold
// and whose code line starts before keep_end is stepped over too where its
// two lines lie in the bytes at hand. Every search stops at the same byte.
// With cr_lf, the step is told and tells whether code lines ending in CR
// LF have been met: from then on it checks lines only the way that takes
// them (a drawing's lines mostly end alike), which changes nothing but the
// time it takes.
const unsigned char* dxf_step_to_code_zero(dxf_line_search search, const unsigned char* at,
                                           const unsigned char* end, std::uint64_t* lines,
                                           const dxf_code_zero_values* keep = nullptr,
                                           const unsigned char* keep_end = nullptr,
                                           bool* cr_lf = nullptr);

// A group code has at most this many digits in an ASCII file.
constexpr std::size_t dxf_max_code_digits = 6;

// A code line's text, its line end and a CR just before it taken off, byte
// by byte: blanks (spaces or tabs), 1 to dxf_max_code_digits digits,
// blanks. The one grammar of a code line, however its bytes come.
struct dxf_code_line {
  unsigned code = 0;
  std::size_t digits = 0;  // counted past the most, which makes it no code
  bool trailing = false;   // blanks after the digits have begun
  bool bad = false;        // a byte that no code line holds

  void take(unsigned char c) {
    if (c == ' ' || c == '\t') {
      if (digits > 0) trailing = true;
    } else if (c >= '0' && c <= '9' && !trailing) {
      if (digits < dxf_max_code_digits) code = code * 10 + static_cast<unsigned>(c - '0');
      digits++;
    } else {
      bad = true;
    }
  }
  // Whether the bytes taken are a code (then in code): blanks alone are none.
  bool is_code() const { return !bad && digits >= 1 && digits <= dxf_max_code_digits; }
  // Whether they are blanks alone, or nothing.
  bool is_blank() const { return !bad && digits == 0; }
};

// The code of the n bytes at p, a code line's text: false when it is none.
inline bool dxf_parse_code(const unsigned char* p, std::size_t n, unsigned* code) {
  dxf_code_line line;
  for (std::size_t i = 0; i < n && !line.bad; i++) line.take(p[i]);
  *code = line.code;
  return line.is_code();
}

// The fast path's state between calls.
struct dxf_ascii_cache {
  // The line ends not yet handed out among the 64 bytes at window; null
  // when the slow path has moved the reader since.
  const unsigned char* window = nullptr;
  std::uint64_t mask = 0;
  // Code lines parsed before: the text and its LF, first byte lowest, in a
  // word (0 marks a free entry), and its code.
  struct code_line {
    std::uint64_t text;
    unsigned code;
  };
  code_line code_lines[64] = {};
};

#endif  // TARVELD_DXF_ASCII_LINES_H
