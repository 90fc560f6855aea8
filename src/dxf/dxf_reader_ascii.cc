// The lines of ASCII DXF files: the groups of a block found through a mask
// of its line ends, and those across blocks or out of the ordinary a byte at
// a time.
#include <cstring>

#include "dxf/dxf_ascii_lines.h"
#include "dxf/dxf_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned char ctrl_z = 0x1A;
// The bytes a window of line ends needs: its 64, and the 8 that code_of reads
// from a code line that starts at its last byte.
constexpr std::ptrdiff_t window_need = 64 + 8;

bool is_blank(int c) {
  return c == ' ' || c == '\t';
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// The line ends among the 64 bytes at p. Inline with SSE2 wherever it is
// there: a call for each 64 bytes would cost more than AVX2 saves.
inline std::uint64_t line_ends(dxf_line_search search, const unsigned char* p) {
#if defined(__SSE2__)
  if (search != dxf_line_search::portable) {
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t m = 0;
    for (int i = 0; i < 4; i++) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      m |= static_cast<std::uint64_t>(
               static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))))
           << (16 * i);
    }
    return m;
  }
#endif
  return dxf_line_ends(search, p);
}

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

}  // namespace

dxf_reader::~dxf_reader() = default;

// The code of the line from at to its end at lf, and whether it is wanted.
// Most code lines are one of a few short texts ("  0", " 10", "330"): each is
// parsed once and then found by its bytes, line end included, read as one
// word. Every caller has 8 bytes to read at at.
inline bool dxf_reader::code_of(dxf_ascii_cache& cache, const unsigned char* at,
                                const unsigned char* lf, unsigned* code, int* want) {
  std::size_t n = static_cast<std::size_t>(lf - at);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (n < 8) {
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    w &= ~0ull >> (56 - 8 * n);  // the line and its LF
    dxf_ascii_cache::code_line& entry = cache.code_lines[(w * 0x9E3779B97F4A7C15ull) >> 58];
    if (entry.text == w) {
      *code = entry.code;
      *want = wants(*code);
      return true;
    }
    if (n > 0 && lf[-1] == '\r') n--;
    if (!dxf_parse_code(at, n, code)) return false;
    entry.text = w;
    entry.code = *code;
    *want = wants(*code);
    return true;
  }
#endif
  if (n > 0 && lf[-1] == '\r') n--;
  if (!dxf_parse_code(at, n, code)) return false;
  *want = wants(*code);
  return true;
}

// Where only code 0 is wanted: the groups before the next one are stepped
// over by their line ends (dxf_ascii_lines.h), and with keep_, the groups
// of code 0 that are not to be kept as well. True when the reader moved.
bool dxf_reader::step_to_code_zero() {
  const unsigned char* from = at_;
  const unsigned char* keep_end = keep_ == nullptr ? nullptr : keep_end_of_block();
  for (;;) {
    at_ = dxf_step_to_code_zero(search_, at_, end_, &line_, keep_, keep_end, &cr_lf_);
    if (keep_ == nullptr || end_ - at_ < 64) break;
    if (block_offset_ + static_cast<std::uint64_t>(at_ - block_begin_) >= keep_until_) break;
    // The step stops at a code 0 or at a line that is no code.
    const unsigned char* code_end = find_byte(at_, end_, '\n');
    if (code_end == nullptr) break;
    std::size_t n = static_cast<std::size_t>(code_end - at_);
    if (n > 0 && code_end[-1] == '\r') n--;
    unsigned code;
    if (!dxf_parse_code(at_, n, &code) || code != 0) break;
    const unsigned char* value = code_end + 1;
    const unsigned char* value_end = find_byte(value, end_, '\n');
    if (value_end == nullptr) break;
    std::size_t size = static_cast<std::size_t>(value_end - value);
    if (size > 0 && value_end[-1] == '\r') size--;
    if (dxf_value_is_kept(*keep_, value, size)) break;
    at_ = value_end + 1;
    line_ += 2;
  }
  if (at_ == from) return false;
  started_ = true;
  return true;
}

dxf_code_zero_values dxf_code_zero_values_of(int count, const char* const* text,
                                             const std::size_t* size) {
  dxf_code_zero_values v = {count, text, size, {0, 0, 0, 0}, false};
  for (int k = 0; k < count; k++) {
    if (size[k] >= 63) {
      v.long_values = true;
    } else if (size[k] > 0) {
      unsigned sign = dxf_value_sign(reinterpret_cast<const unsigned char*>(text[k]), size[k]);
      v.signs[sign >> 6] |= std::uint64_t{1} << (sign & 63);
    }
  }
  return v;
}

// The common case: each group lies whole in the block. The line ends are
// found 64 bytes at a time, as a mask; groups of codes that are not wanted
// are stepped over here, without a return to the caller. The slow path takes
// the groups near the block's end and whatever is unusual.
dxf_read dxf_reader::next_ascii(dxf_group* g) {
  if (ascii_ == nullptr) ascii_.reset(new dxf_ascii_cache());
  dxf_ascii_cache& cache = *ascii_;
  const dxf_line_search search = search_;  // in a register, not read through this
  for (;;) {
    if (only_code_zero_ && step_to_code_zero()) cache.window = nullptr;
    if (cache.window == nullptr) {
      if (end_ - at_ < window_need) {
        dxf_read r = next_ascii_slow(g);
        if (r != dxf_read::group || wants(g->code)) return r;
        continue;
      }
      cache.window = at_;
      cache.mask = line_ends(search, at_);
    }
    // Kept in registers while groups are stepped over.
    const unsigned char* at = at_;
    const unsigned char* window = cache.window;
    std::uint64_t mask = cache.mask;
    std::uint64_t lines = line_;
    for (;;) {
      while (mask == 0 && end_ - window >= 64 + window_need) {
        window += 64;
        mask = line_ends(search, window);
      }
      if (mask == 0) break;
      const unsigned char* code_end = window + lowest_bit(mask);
      std::uint64_t rest = mask & (mask - 1);
      const unsigned char* value_window = window;
      while (rest == 0 && end_ - value_window >= 64 + window_need) {
        value_window += 64;
        rest = line_ends(search, value_window);
      }
      if (rest == 0) break;
      const unsigned char* value_end = value_window + lowest_bit(rest);
      unsigned code;
      int want;
      if (!code_of(cache, at, code_end, &code, &want)) break;
      window = value_window;
      mask = rest & (rest - 1);
      if (want) {
        const unsigned char* value = code_end + 1;
        std::size_t size = static_cast<std::size_t>(value_end - value);
        if (size > 0 && value[size - 1] == '\r') size--;
        g->code = code;
        g->where = lines;
        g->offset = block_offset_ + static_cast<std::uint64_t>(at - block_begin_);
        set_value(g, value, size, true);
        line_ = lines + 2;
        at_ = value_end + 1;
        cache.window = window;
        cache.mask = mask;
        started_ = true;
        return dxf_read::group;
      }
      lines += 2;
      at = value_end + 1;
    }
    if (lines != line_) started_ = true;
    line_ = lines;
    at_ = at;
    cache.window = nullptr;
    dxf_read r = next_ascii_slow(g);
    if (r != dxf_read::group || wants(g->code)) return r;
  }
}

namespace {

// The line ends of the bytes at hand, in file order, from a line's start.
class line_walk {
 public:
  line_walk(dxf_line_search search, const unsigned char* at, const unsigned char* end)
      : search_(search), window_(at), end_(end), mask_(line_ends(search, at)) {}
  // The next line end, or null where it lies past the windows at hand.
  const unsigned char* next_end() {
    while (mask_ == 0) {
      if (end_ - window_ < 64 + window_need) return nullptr;
      window_ += 64;
      mask_ = line_ends(search_, window_);
    }
    const unsigned char* lf = window_ + lowest_bit(mask_);
    mask_ &= mask_ - 1;
    return lf;
  }
  // The same without taking it.
  const unsigned char* peek_end() {
    line_walk copy = *this;
    return copy.next_end();
  }

 private:
  dxf_line_search search_;
  const unsigned char* window_;
  const unsigned char* end_;
  std::uint64_t mask_;
};

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool little_endian_words = true;
#else
constexpr bool little_endian_words = false;
#endif

// The bytes of a word that hold n bytes and the LF after them (n < 8).
std::uint64_t line_mask(std::size_t n) {
  return ~0ull >> (56 - 8 * n);
}

// The n bytes at p and the LF after them (n < 8), first byte lowest: every
// caller has 8 bytes to read at p.
std::uint64_t line_word(const unsigned char* p, std::size_t n) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w & line_mask(n);
}

}  // namespace

int dxf_reader::peek_groups(bool from_code_zero, dxf_group* out, int most, peeked* after,
                            entity_shape* learn) {
  if (final_ != dxf_read::group || stage_ == 0) return -1;
  if (binary_) return peek_groups_binary(from_code_zero, out, most, after, learn);
  if (end_ - at_ < window_need) return -1;
  if (ascii_ == nullptr) ascii_.reset(new dxf_ascii_cache());
  dxf_ascii_cache& cache = *ascii_;
  const unsigned char* at = at_;
  line_walk lines_at_hand(search_, at, end_);
  std::uint64_t lines = line_;
  // A shape is learnt only from a group of code 0, and only where each line
  // it compares fits a word.
  if (learn != nullptr) learn->groups = 0;
  bool learning = learn != nullptr && from_code_zero && little_endian_words;
  int n = 0;
  int place = 0;
  bool first = true;
  for (;;) {
    const unsigned char* code_end = lines_at_hand.next_end();
    const unsigned char* value_end = code_end == nullptr ? nullptr : lines_at_hand.next_end();
    if (value_end == nullptr) return -1;
    unsigned code;
    int want;
    if (!code_of(cache, at, code_end, &code, &want)) return -1;
    if (first && from_code_zero) {
      if (code != 0) return -1;
    } else if (code == 0) {
      break;
    }
    if (learning) {
      std::size_t code_size = static_cast<std::size_t>(code_end - at);
      std::size_t value_size = static_cast<std::size_t>(value_end - code_end - 1);
      if (place == entity_shape::most_groups || code_size >= 8 || (first && value_size >= 8)) {
        learning = false;
      } else {
        learn->code_line[place] = line_word(at, code_size);
        learn->code_mask[place] = line_mask(code_size);
        if (first) {
          learn->keyword_line = line_word(code_end + 1, value_size);
          learn->keyword_mask = line_mask(value_size);
        }
      }
    }
    first = false;
    if (want) {
      if (n == most) return -1;
      if (learning) learn->place[n] = place;
      const unsigned char* value = code_end + 1;
      std::size_t size = static_cast<std::size_t>(value_end - value);
      if (size > 0 && value[size - 1] == '\r') size--;
      dxf_group& g = out[n++];
      g.code = code;
      g.where = lines;
      g.offset = block_offset_ + static_cast<std::uint64_t>(at - block_begin_);
      set_value(&g, value, size, true);
    }
    lines += 2;
    at = value_end + 1;
    place++;
  }
  if (learning) {
    learn->groups = place;
    learn->wanted = wanted_;
  }
  after->at = at;
  after->line = lines;
  return n;
}

int dxf_reader::peek_alike(const entity_shape& shape, std::uint64_t until, int most,
                           taken_value* values, peeked* after) {
  if (!little_endian_words || shape.groups == 0 || shape.taken <= 0 || shape.wanted != wanted_ ||
      final_ != dxf_read::group || stage_ == 0) {
    return 0;
  }
  const unsigned char* at = at_;
  // Entities are taken where they start before this byte.
  std::uint64_t from = block_offset_ + static_cast<std::uint64_t>(at - block_begin_);
  if (from >= until) return 0;
  const unsigned char* last =
      until - from >= static_cast<std::uint64_t>(end_ - at) ? end_ : at + (until - from);
  if (binary_) return peek_alike_binary(shape, last, most, values, after);
  if (end_ - at_ < window_need) return 0;
  line_walk lines_at_hand(search_, at, end_);
  std::uint64_t lines = line_;
  int n = 0;
  // The code line that starts each entity has been compared already where
  // the entity before ended on it.
  const unsigned char* code_end = lines_at_hand.next_end();
  if (code_end == nullptr) return 0;
  std::size_t code_size = static_cast<std::size_t>(code_end - at);
  if (code_size >= 8 || line_word(at, code_size) != shape.code_line[0]) return 0;
  // Each line is compared in place with the shape's, with its LF, as one
  // masked word: the same bytes are the same code, wanted or not as it was,
  // and the line walk's next line end is that LF. Only the value taken has
  // a length to work out.
  const int groups = shape.groups;
  while (n < most && at < last) {
    std::uint64_t word;
    std::memcpy(&word, code_end + 1, 8);
    if ((word & shape.keyword_mask) != shape.keyword_line) return n;
    const unsigned char* value_end = lines_at_hand.next_end();
    if (value_end == nullptr) return n;
    at = value_end + 1;
    taken_value taken = {nullptr, 0};
    for (int place = 1; place < groups; place++) {
      std::memcpy(&word, at, 8);
      if ((word & shape.code_mask[place]) != shape.code_line[place]) return n;
      code_end = lines_at_hand.next_end();
      value_end = code_end == nullptr ? nullptr : lines_at_hand.next_end();
      if (value_end == nullptr) return n;
      if (place == shape.taken) {
        const unsigned char* v = code_end + 1;
        std::size_t size = static_cast<std::size_t>(value_end - v);
        if (size > 0 && v[size - 1] == '\r') size--;
        if (size > dxf_max_held_value) return n;
        taken = {v, size};
      }
      at = value_end + 1;
    }
    // The entity ends at a group of code 0 written as its own, whose value
    // must be at hand too, as peek_groups has it.
    std::memcpy(&word, at, 8);
    if ((word & shape.code_mask[0]) != shape.code_line[0]) return n;
    code_end = lines_at_hand.next_end();
    if (code_end == nullptr || lines_at_hand.peek_end() == nullptr) return n;
    lines += 2 * static_cast<std::uint64_t>(groups);
    values[n] = taken;
    after[n] = {at, lines};
    n++;
  }
  return n;
}

void dxf_reader::pass_peeked(const peeked& after) {
  if (after.at != at_) started_ = true;
  at_ = after.at;
  line_ = after.line;
  if (ascii_ != nullptr) ascii_->window = nullptr;
}

dxf_read dxf_reader::next_ascii_slow(dxf_group* g) {
  for (;;) {
    std::uint64_t code_at = line_;
    std::uint64_t code_offset = offset();
    dxf_code_line line;
    int c;
    while ((c = peek()) != '\n' && c != -1) {
      at_++;
      if (c == '\r') {
        // Taken off only just before the line's end.
        int after = peek();
        if (after == '\n' || after == -1) break;
      }
      line.take(static_cast<unsigned char>(c));
      if (line.bad) break;
    }
    if (given_up_) return stop();
    if (line.bad) return fail("group code is not a number", code_at);
    c = peek();
    if (c == '\n') {
      at_++;
      line_++;
    }
    if (line.is_blank()) {
      if (c == -1) return stop();
      if (started_) return skip_trailing_blanks(code_at);
      continue;  // blank lines before the first group
    }
    if (!line.is_code()) return fail("group code is not a number", code_at);
    if (c == -1) return fail("value cut off", code_at + 1);
    unsigned code = line.code;
    bool want = wants(code);
    bool found = false, any = false;
    unsigned char last = 0;
    std::size_t size = read_until('\n', want, &found, &any, &last);
    if (given_up_) return stop();
    if (!any) return fail("value cut off", code_at + 1);
    if (found) line_++;
    if (size > 0 && last == '\r') {
      size--;
      if (carry_.size() > size) carry_.resize(size);
    }
    g->code = code;
    g->where = code_at;
    g->offset = code_offset;
    set_value(g, reinterpret_cast<const unsigned char*>(carry_.data()), size, want);
    started_ = true;
    return dxf_read::group;
  }
}

// A blank line where a group code belongs ends the file well only when
// nothing but blank lines (and a Ctrl-Z) follows it.
dxf_read dxf_reader::skip_trailing_blanks(std::uint64_t blank_line) {
  for (;;) {
    int c = peek();
    if (c == -1) return stop();
    if (c == '\n') {
      line_++;
    } else if (!is_blank(c) && c != '\r' && c != ctrl_z) {
      return fail("group code is not a number", blank_line);
    }
    at_++;
  }
}

bool dxf_integer_of(const dxf_group& g, long long* value) {
  if (g.has_integer) {
    *value = g.integer;
    return true;
  }
  if (!g.held) return false;
  const unsigned char* p = g.text;
  const unsigned char* e = g.text + g.size;
  while (p < e && is_blank(*p)) p++;
  bool negative = p < e && *p == '-';
  if (p < e && (*p == '-' || *p == '+')) p++;
  const unsigned char* digits = p;
  long long v = 0;
  while (p < e && is_digit(*p)) {
    if (p - digits >= 18) return false;
    v = v * 10 + (*p - '0');
    p++;
  }
  if (p == digits) return false;
  while (p < e && is_blank(*p)) p++;
  if (p != e) return false;
  *value = negative ? -v : v;
  return true;
}
