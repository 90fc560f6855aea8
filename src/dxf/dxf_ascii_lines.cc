// The masks of the ASCII reader's lines: a byte at a time anywhere, 16
// bytes a step with SSE2 (always there on x86-64), 32 with AVX2 where the
// processor has it, told at run time.
#include "dxf/dxf_ascii_lines.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TARVELD_HAS_AVX2_PATH 1
#endif

namespace {

inline void masks_portable(const unsigned char* p, dxf_line_masks* m) {
  std::uint64_t lf = 0, cr = 0, blank = 0, digit = 0, zero = 0;
  for (int i = 0; i < 64; i++) {
    unsigned char c = p[i];
    std::uint64_t bit = std::uint64_t{1} << i;
    if (c == '\n') lf |= bit;
    if (c == '\r') cr |= bit;
    if (c == ' ' || c == '\t') blank |= bit;
    if (c >= '0' && c <= '9') digit |= bit;
    if (c == '0') zero |= bit;
  }
  *m = {lf, cr, blank, digit, zero};
}

std::uint64_t line_ends_portable(const unsigned char* p) {
  std::uint64_t m = 0;
  for (int i = 0; i < 64; i++) m |= static_cast<std::uint64_t>(p[i] == '\n') << i;
  return m;
}

#if defined(__SSE2__)
inline std::uint64_t bits16(__m128i v, int step) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)))
         << (16 * step);
}

inline void masks_sse2(const unsigned char* p, dxf_line_masks* m) {
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
  const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
  dxf_line_masks r = {0, 0, 0, 0, 0};
  for (int i = 0; i < 4; i++) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    __m128i d = _mm_sub_epi8(b, zero);  // a digit's value, anything else above 9
    r.lf |= bits16(_mm_cmpeq_epi8(b, lf), i);
    r.cr |= bits16(_mm_cmpeq_epi8(b, cr), i);
    r.blank |= bits16(_mm_or_si128(_mm_cmpeq_epi8(b, space), _mm_cmpeq_epi8(b, tab)), i);
    r.digit |= bits16(_mm_cmpeq_epi8(_mm_min_epu8(d, nine), d), i);
    r.zero |= bits16(_mm_cmpeq_epi8(b, zero), i);
  }
  *m = r;
}

std::uint64_t line_ends_sse2(const unsigned char* p) {
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t m = 0;
  for (int i = 0; i < 4; i++) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    m |= bits16(_mm_cmpeq_epi8(b, lf), i);
  }
  return m;
}
#endif

#if defined(TARVELD_HAS_AVX2_PATH)
__attribute__((target("avx2"))) inline std::uint64_t bits32(__m256i v, int step) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)))
         << (32 * step);
}

__attribute__((target("avx2"))) inline void masks_avx2(const unsigned char* p, dxf_line_masks* m) {
  const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
  const __m256i space = _mm256_set1_epi8(' '), tab = _mm256_set1_epi8('\t');
  const __m256i zero = _mm256_set1_epi8('0'), nine = _mm256_set1_epi8(9);
  dxf_line_masks r = {0, 0, 0, 0, 0};
  for (int i = 0; i < 2; i++) {
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    __m256i d = _mm256_sub_epi8(b, zero);
    r.lf |= bits32(_mm256_cmpeq_epi8(b, lf), i);
    r.cr |= bits32(_mm256_cmpeq_epi8(b, cr), i);
    r.blank |= bits32(_mm256_or_si256(_mm256_cmpeq_epi8(b, space), _mm256_cmpeq_epi8(b, tab)), i);
    r.digit |= bits32(_mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d), i);
    r.zero |= bits32(_mm256_cmpeq_epi8(b, zero), i);
  }
  *m = r;
}

__attribute__((target("avx2"))) std::uint64_t line_ends_avx2(const unsigned char* p) {
  const __m256i lf = _mm256_set1_epi8('\n');
  std::uint64_t m = 0;
  for (int i = 0; i < 2; i++) {
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    m |= bits32(_mm256_cmpeq_epi8(b, lf), i);
  }
  return m;
}
#endif

int lowest_bit(std::uint64_t m) {
  return __builtin_ctzll(m);
}

int highest_bit(std::uint64_t m) {
  return 63 - __builtin_clzll(m);
}

std::uint64_t bit_count(std::uint64_t m) {
  return static_cast<std::uint64_t>(__builtin_popcountll(m));
}

// All ones when an odd number of m's bits are set, else none.
std::uint64_t odd_mask(std::uint64_t m) {
  return std::uint64_t{0} - (bit_count(m) & 1);
}

// Bit i: whether an odd number of bits [0, i] of m are set.
inline std::uint64_t prefix_xor_shifts(std::uint64_t m) {
  m ^= m << 1;
  m ^= m << 2;
  m ^= m << 4;
  m ^= m << 8;
  m ^= m << 16;
  m ^= m << 32;
  return m;
}

struct portable_path {
  static void masks(const unsigned char* p, dxf_line_masks* m) { masks_portable(p, m); }
  static std::uint64_t prefix_xor(std::uint64_t m) { return prefix_xor_shifts(m); }
};

#if defined(__SSE2__)
struct sse2_path {
  static void masks(const unsigned char* p, dxf_line_masks* m) { masks_sse2(p, m); }
  static std::uint64_t prefix_xor(std::uint64_t m) { return prefix_xor_shifts(m); }
};
#endif

#if defined(TARVELD_HAS_AVX2_PATH)
#define TARVELD_AVX2_TARGET __attribute__((target("avx2,popcnt,bmi,pclmul")))
struct avx2_path {
  TARVELD_AVX2_TARGET static void masks(const unsigned char* p, dxf_line_masks* m) {
    masks_avx2(p, m);
  }
  // A carry-less multiply by all ones.
  TARVELD_AVX2_TARGET static std::uint64_t prefix_xor(std::uint64_t m) {
    __m128i v = _mm_set_epi64x(0, static_cast<long long>(m));
    return static_cast<std::uint64_t>(
        _mm_cvtsi128_si64(_mm_clmulepi64_si128(v, _mm_set1_epi8(-1), 0)));
  }
};
#endif

// Whether the value line at v is one that keep does not hold, told from
// the bytes before end: then its group of code 0 is stepped over as any
// other. p is its LF where the step's mask holds it, else null. A value of
// 63 bytes or more is left to the caller where keep holds one that long.
inline bool value_passes(const dxf_code_zero_values& keep, const unsigned char* v,
                         const unsigned char* p, const unsigned char* end) {
  if (p == nullptr) {
    const unsigned char* limit = end - v > 64 ? v + 64 : end;
    p = v;
    while (p < limit && *p != '\n') p++;
    if (p == limit) return limit != end && !keep.long_values;
  }
  std::size_t size = static_cast<std::size_t>(p - v);
  if (size > 0 && p[-1] == '\r') size--;
  return !dxf_value_is_kept(keep, v, size);
}

// Bits 0 to i.
inline std::uint64_t bits_to(int i) {
  return i == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (i + 1)) - 1;
}

// The step loop, for each search's masks, 64 bytes a step. Lines pair up
// from the first, a code line's start: the even ones are code lines. A
// code line passes when its bytes are blanks, one run of 1 to 6 digits and
// blanks, with a CR only just before its LF; its code is 0 when its digits
// are all zeros. What a line needs of the bytes before a step is carried
// over as bits, so that no step waits for the one before it.
template <class Path>
inline __attribute__((always_inline)) const unsigned char* step_loop(
    const unsigned char* at, const unsigned char* end, std::uint64_t* lines,
    const dxf_code_zero_values* keep, const unsigned char* keep_end, bool* cr_lf) {
  const unsigned char* from = at;
  bool quick = cr_lf == nullptr || !*cr_lf;
  std::uint64_t counted = *lines;
  // The last step that held an LF, and its LFs: the line that a step's
  // first byte is in starts after the highest of them, or at from.
  const unsigned char* lf_step = nullptr;
  std::uint64_t lf_bits = 0;
  auto line_start = [&] { return lf_step == nullptr ? from : lf_step + highest_bit(lf_bits) + 1; };
  std::uint64_t in_code = ~std::uint64_t{0};  // ones: the first byte is in a code line
  std::uint64_t in_digits = 0;  // ones: that code line's digits have begun
  std::uint64_t digit_before = 0;  // the step before: its digits in code lines
  std::uint64_t pairs_before = 0, fours_before = 0;  // and its runs of 2 and 4 of them
  std::uint64_t cr_before = 0;     // bit 0: a CR of a code line just before
  std::uint64_t zeros_before = 0;  // bit 0: a code line's run of zeros goes on
  dxf_line_masks m;
  while (end - at >= 64) {
    Path::masks(at, &m);
    std::uint64_t lf = m.lf;
    std::uint64_t code = (Path::prefix_xor(lf) << 1) ^ in_code;
    std::uint64_t code_ends = lf & code;
    std::uint64_t digit = m.digit & code;
    std::uint64_t digit_carry = digit_before >> 63;
    std::uint64_t after_digit = (digit << 1) | digit_carry;
    std::uint64_t starts = digit & ~after_digit;
    // Seven digits in a row, as runs of two, four and seven.
    std::uint64_t pairs = digit & after_digit;
    std::uint64_t fours = pairs & ((pairs << 2) | (pairs_before >> 62));
    std::uint64_t sevens = fours & ((fours << 3) | (fours_before >> 61));
    std::uint64_t cr = m.cr & code;
    std::uint64_t failing = sevens;
    // Most code lines are blanks and then digits up to their LF. Where
    // every one in the step is, and the line the step begins in had no
    // blank after its digits before it, their digits are one run each.
    std::uint64_t plain = 1;
    if (quick) {
      plain = (code & ~(m.digit | m.blank | lf)) | (after_digit & m.blank & code) |
              (code_ends & ~after_digit) | cr_before |
              (in_digits & ~(std::uint64_t{0} - digit_carry));
    }
    if (plain == 0) {
      in_digits = std::uint64_t{0} - (digit >> 63);
    } else {
      // Starts of digits and ends of code lines must come by turns.
      std::uint64_t turns = starts | code_ends;
      std::uint64_t begun = Path::prefix_xor(turns) ^ in_digits;
      failing |= (code & ~(m.digit | m.blank | m.cr | lf)) | (((cr << 1) | cr_before) & ~lf) |
                 (starts & ~begun) | (code_ends & begun);
      in_digits ^= odd_mask(turns);
      // Code lines that end in CR LF are never plain: from the first on,
      // the test is not made.
      if (quick && cr != 0 && cr_lf != nullptr) {
        quick = false;
        *cr_lf = true;
      }
    }
    // A run of zeros from a start of digits, carried past its end: where it
    // lands is no digit only when every digit of the line was a zero.
    std::uint64_t zeros = m.zero & code;
    std::uint64_t sum = zeros + (starts & zeros);
    std::uint64_t carry = sum < zeros ? 1 : 0;
    std::uint64_t landed = sum + zeros_before;
    carry |= landed < sum ? 1 : 0;
    std::uint64_t zero_codes = landed & ~zeros & ~m.digit;
    std::uint64_t stop = failing | zero_codes;
    while (stop != 0) {
      int first = lowest_bit(stop);
      std::uint64_t below = (std::uint64_t{1} << first) - 1;
      std::uint64_t before = lf & below;
      const unsigned char* start = before == 0 ? line_start() : at + highest_bit(before) + 1;
      // A code 0 that keep does not hold is stepped over in the step,
      // where its code line ends in it and holds nothing that fails.
      std::uint64_t code_end = lf & ~below;
      if (keep != nullptr && ((failing >> first) & 1) == 0 && code_end != 0) {
        int code_lf = lowest_bit(code_end);
        std::uint64_t value_end = lf & ~bits_to(code_lf);
        if ((failing & bits_to(code_lf)) == 0 && start < keep_end &&
            value_passes(*keep, at + code_lf + 1,
                         value_end == 0 ? nullptr : at + lowest_bit(value_end), end)) {
          stop &= ~bits_to(code_lf);
          continue;
        }
      }
      *lines = counted + bit_count(before);
      return start;
    }
    counted += bit_count(lf);
    if (lf != 0) {
      lf_step = at;
      lf_bits = lf;
    }
    in_code ^= odd_mask(lf);
    digit_before = digit;
    pairs_before = pairs;
    fours_before = fours;
    cr_before = cr >> 63;
    zeros_before = carry;
    at += 64;
  }
  const unsigned char* start = line_start();
  if (in_code == 0) {
    // In a value: back to the start of its code line, which lies after
    // the LF before or is where the step began.
    const unsigned char* p = start - 1;
    while (p > from && p[-1] != '\n') p--;
    start = p;
    counted--;
  }
  *lines = counted;
  return start;
}

const unsigned char* step_portable(const unsigned char* at, const unsigned char* end,
                                   std::uint64_t* lines, const dxf_code_zero_values* keep,
                                   const unsigned char* keep_end, bool* cr_lf) {
  return step_loop<portable_path>(at, end, lines, keep, keep_end, cr_lf);
}

#if defined(__SSE2__)
const unsigned char* step_sse2(const unsigned char* at, const unsigned char* end,
                               std::uint64_t* lines, const dxf_code_zero_values* keep,
                               const unsigned char* keep_end, bool* cr_lf) {
  return step_loop<sse2_path>(at, end, lines, keep, keep_end, cr_lf);
}
#endif

#if defined(TARVELD_HAS_AVX2_PATH)
TARVELD_AVX2_TARGET const unsigned char* step_avx2(const unsigned char* at,
                                                   const unsigned char* end, std::uint64_t* lines,
                                                   const dxf_code_zero_values* keep,
                                                   const unsigned char* keep_end, bool* cr_lf) {
  return step_loop<avx2_path>(at, end, lines, keep, keep_end, cr_lf);
}
#endif

}  // namespace

bool dxf_line_search_available(dxf_line_search search) {
  switch (search) {
    case dxf_line_search::portable:
      return true;
    case dxf_line_search::sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case dxf_line_search::avx2:
#if defined(TARVELD_HAS_AVX2_PATH)
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
             __builtin_cpu_supports("bmi") && __builtin_cpu_supports("pclmul");
#else
      return false;
#endif
  }
  return false;
}

dxf_line_search dxf_best_line_search() {
  // Asked once: the answer does not change while the program runs.
  static const dxf_line_search best =
      dxf_line_search_available(dxf_line_search::avx2)   ? dxf_line_search::avx2
      : dxf_line_search_available(dxf_line_search::sse2) ? dxf_line_search::sse2
                                                         : dxf_line_search::portable;
  return best;
}

void dxf_masks_of(dxf_line_search search, const unsigned char* p, dxf_line_masks* m) {
#if defined(TARVELD_HAS_AVX2_PATH)
  if (search == dxf_line_search::avx2) return masks_avx2(p, m);
#endif
#if defined(__SSE2__)
  if (search == dxf_line_search::sse2) return masks_sse2(p, m);
#endif
  masks_portable(p, m);
}

std::uint64_t dxf_line_ends(dxf_line_search search, const unsigned char* p) {
#if defined(TARVELD_HAS_AVX2_PATH)
  if (search == dxf_line_search::avx2) return line_ends_avx2(p);
#endif
#if defined(__SSE2__)
  if (search == dxf_line_search::sse2) return line_ends_sse2(p);
#endif
  return line_ends_portable(p);
}

const unsigned char* dxf_step_to_code_zero(dxf_line_search search, const unsigned char* at,
                                           const unsigned char* end, std::uint64_t* lines,
                                           const dxf_code_zero_values* keep,
                                           const unsigned char* keep_end, bool* cr_lf) {
#if defined(TARVELD_HAS_AVX2_PATH)
  if (search == dxf_line_search::avx2) return step_avx2(at, end, lines, keep, keep_end, cr_lf);
#endif
#if defined(__SSE2__)
  if (search == dxf_line_search::sse2) return step_sse2(at, end, lines, keep, keep_end, cr_lf);
#endif
  return step_portable(at, end, lines, keep, keep_end, cr_lf);
}
