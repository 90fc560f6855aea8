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
#if defined(__GNUC__)
  return __builtin_ctzll(m);
#else
  int i = 0;
  while ((m & 1) == 0) {
    m >>= 1;
    i++;
  }
  return i;
#endif
}

int highest_bit(std::uint64_t m) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(m);
#else
  int i = 63;
  while ((m >> i) == 0) i--;
  return i;
#endif
}

int bit_count(std::uint64_t m) {
#if defined(__GNUC__)
  return __builtin_popcountll(m);
#else
  int n = 0;
  for (; m != 0; m &= m - 1) n++;
  return n;
#endif
}

// Bit i: whether an odd number of bits [0, i] of m are set.
inline std::uint64_t prefix_xor(std::uint64_t m) {
  m ^= m << 1;
  m ^= m << 2;
  m ^= m << 4;
  m ^= m << 8;
  m ^= m << 16;
  m ^= m << 32;
  return m;
}

// Bits [0, i].
inline std::uint64_t through_bit(int i) {
  return i >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (i + 1)) - 1;
}

// The step loop, for each search's masks. Each 64 bytes begin at a code
// line, so that lines pair up within them: the even lines are code lines.
// A code line passes when its bytes are blanks, one run of 1 to 6 digits
// and blanks, with a CR only before its LF; its code is 0 when its run of
// digits is all zeros. The search stops at the first code line that is
// code 0 or does not pass, and at bytes too few for a step.
template <class Masks>
inline __attribute__((always_inline)) const unsigned char* step_loop(const unsigned char* at,
                                                                     const unsigned char* end,
                                                                     std::uint64_t* lines,
                                                                     Masks masks_of) {
  std::uint64_t counted = *lines;
  dxf_line_masks m;
  while (end - at >= 64) {
    masks_of(at, &m);
    std::uint64_t lf = m.lf;
    if (lf == 0) break;  // a code line of 64 bytes or more
    std::uint64_t code = ~(prefix_xor(lf) << 1) & through_bit(highest_bit(lf));
    std::uint64_t code_ends = lf & code;
    std::uint64_t digit = m.digit & code;
    std::uint64_t starts = digit & ~(digit << 1);
    // Starts and ends of code lines must come by turns, a start first.
    std::uint64_t started = prefix_xor(starts | code_ends);
    std::uint64_t seven = digit;
    for (int k = 1; k <= 6; k++) seven &= digit << k;
    std::uint64_t failing = (code & ~(m.digit | m.blank | m.cr | lf)) |
                            (m.cr & code & ~(lf >> 1)) | (starts & ~started) |
                            (code_ends & started) | seven;
    // A run of zeros from a start of digits, carried past its end: where
    // it lands is no digit only when every digit of the line was a zero.
    std::uint64_t zeros = m.zero & code;
    std::uint64_t zero_codes = (zeros + (starts & zeros)) & ~zeros & ~m.digit;
    std::uint64_t stop = failing | zero_codes;
    if (stop != 0) {
      std::uint64_t before = lf & ((std::uint64_t{1} << lowest_bit(stop)) - 1);
      if (before != 0) {
        counted += static_cast<std::uint64_t>(bit_count(before));
        at += highest_bit(before) + 1;
      }
      break;
    }
    std::uint64_t value_ends = lf & ~code;
    if (value_ends != 0) {
      int last = highest_bit(value_ends);
      counted += static_cast<std::uint64_t>(bit_count(lf & through_bit(last)));
      at += last + 1;
      continue;
    }
    // One code line, and a value that runs on past the 64 bytes.
    const void* value_end = std::memchr(at + 64, '\n', static_cast<std::size_t>(end - at - 64));
    if (value_end == nullptr) break;
    counted += 2;
    at = static_cast<const unsigned char*>(value_end) + 1;
  }
  *lines = counted;
  return at;
}

const unsigned char* step_portable(const unsigned char* at, const unsigned char* end,
                                   std::uint64_t* lines) {
  return step_loop(at, end, lines, masks_portable);
}

#if defined(__SSE2__)
const unsigned char* step_sse2(const unsigned char* at, const unsigned char* end,
                               std::uint64_t* lines) {
  return step_loop(at, end, lines, masks_sse2);
}
#endif

#if defined(TARVELD_HAS_AVX2_PATH)
__attribute__((target("avx2"))) const unsigned char* step_avx2(const unsigned char* at,
                                                                const unsigned char* end,
                                                                std::uint64_t* lines) {
  return step_loop(at, end, lines, masks_avx2);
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
      return __builtin_cpu_supports("avx2") != 0;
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
                                           const unsigned char* end, std::uint64_t* lines) {
#if defined(TARVELD_HAS_AVX2_PATH)
  if (search == dxf_line_search::avx2) return step_avx2(at, end, lines);
#endif
#if defined(__SSE2__)
  if (search == dxf_line_search::sse2) return step_sse2(at, end, lines);
#endif
  return step_portable(at, end, lines);
}
