// The reader's blocks and the groups of binary files; dxf_reader_ascii.cc
// reads the lines of ASCII files.
#include "dxf/dxf_reader.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dxf/dxf_ascii_lines.h"
#include "dxf/dxf_form.h"

namespace {

long long little_endian(const unsigned char* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = n; i-- > 0;) v = (v << 8) | p[i];
  switch (n) {
    case 1:
      return static_cast<long long>(v);
    case 2:
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    case 4:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    default:
      return static_cast<long long>(static_cast<std::int64_t>(v));
  }
}

std::size_t fixed_size(dxf_value_type t) {
  switch (t) {
    case dxf_value_type::real:
    case dxf_value_type::int64:
      return 8;
    case dxf_value_type::int32:
      return 4;
    case dxf_value_type::int16:
      return 2;
    case dxf_value_type::boolean:
      return 1;
    default:
      return 0;
  }
}

bool is_integer(dxf_value_type t) {
  return t == dxf_value_type::int16 || t == dxf_value_type::int32 || t == dxf_value_type::int64 ||
         t == dxf_value_type::boolean;
}

constexpr dxf_value_type type_for(unsigned code) {
  if (code <= 9) return dxf_value_type::text;
  if (code <= 59) return dxf_value_type::real;
  if (code <= 79) return dxf_value_type::int16;
  if (code <= 89) return dxf_value_type::unknown;
  if (code <= 99) return dxf_value_type::int32;
  if (code <= 102 || code == 105) return dxf_value_type::text;
  if (code <= 109) return dxf_value_type::unknown;
  if (code <= 149) return dxf_value_type::real;
  if (code <= 159) return dxf_value_type::unknown;
  if (code <= 169) return dxf_value_type::int64;
  if (code <= 179) return dxf_value_type::int16;
  if (code <= 209) return dxf_value_type::unknown;
  if (code <= 239) return dxf_value_type::real;
  if (code <= 269) return dxf_value_type::unknown;
  if (code <= 289) return dxf_value_type::int16;
  if (code <= 299) return dxf_value_type::boolean;
  if (code <= 309) return dxf_value_type::text;
  if (code <= 319) return dxf_value_type::chunk;
  if (code <= 369) return dxf_value_type::text;
  if (code <= 389) return dxf_value_type::int16;
  if (code <= 399) return dxf_value_type::text;
  if (code <= 409) return dxf_value_type::int16;
  if (code <= 419) return dxf_value_type::text;
  if (code <= 429) return dxf_value_type::int32;
  if (code <= 439) return dxf_value_type::text;
  if (code <= 459) return dxf_value_type::int32;
  if (code <= 469) return dxf_value_type::real;
  if (code <= 481) return dxf_value_type::text;
  if (code == 999) return dxf_value_type::text;
  if (code < 1000) return dxf_value_type::unknown;
  if (code == 1004) return dxf_value_type::chunk;
  if (code <= 1009) return dxf_value_type::text;
  if (code <= 1059) return dxf_value_type::real;
  if (code <= 1070) return dxf_value_type::int16;
  if (code == 1071) return dxf_value_type::int32;
  return dxf_value_type::unknown;
}

struct value_type_table {
  dxf_value_type of[dxf_code_limit];
};
constexpr value_type_table make_value_types() {
  value_type_table t{};
  for (unsigned code = 0; code < dxf_code_limit; code++) t.of[code] = type_for(code);
  return t;
}
// Looked up for every group of a binary file.
constexpr value_type_table value_type_table_ = make_value_types();
const dxf_value_type* const value_types = value_type_table_.of;

// The bytes after a group's code that a stride looks at: a string's end is
// looked for among them, and a value of fixed size always lies within them.
constexpr std::size_t stride_window = 16;
// How a stride steps over a code's values: their fixed size (1 to 8;
// no_stride, above any stride, for chunks and codes of no type), or for
// strings a mark that their length is looked for.
struct stride {
  unsigned char fixed;
  bool text;
};
constexpr unsigned char no_stride = 0xFF;

constexpr stride stride_of(dxf_value_type t) {
  switch (t) {
    case dxf_value_type::text:
      return {0, true};
    case dxf_value_type::real:
    case dxf_value_type::int64:
      return {8, false};
    case dxf_value_type::int32:
      return {4, false};
    case dxf_value_type::int16:
      return {2, false};
    case dxf_value_type::boolean:
      return {1, false};
    default:
      return {no_stride, false};
  }
}

struct stride_table {
  stride of[dxf_code_limit];
};
constexpr stride_table make_strides() {
  stride_table t{};
  for (unsigned code = 0; code < dxf_code_limit; code++) t.of[code] = stride_of(type_for(code));
  return t;
}
constexpr stride_table stride_table_ = make_strides();
const stride* const strides = stride_table_.of;

// The offset of the first zero byte among the stride_window bytes at p, or
// stride_window when there is none: SSE2 where the processor has it (every
// x86-64 does), two words elsewhere on a little-endian machine, else bytes.
inline unsigned first_zero(const unsigned char* p) {
#if defined(__SSE2__)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  unsigned mask =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
  return static_cast<unsigned>(__builtin_ctz(mask | (1u << stride_window)));
#elif defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const std::uint64_t ones = 0x0101010101010101ull;
  std::uint64_t w[2];
  std::memcpy(w, p, sizeof w);
  // The lowest zero byte is the lowest with its high bit set here; a borrow
  // can mark only bytes above it.
  std::uint64_t low = (w[0] - ones) & ~w[0] & (ones << 7);
  if (low != 0) return static_cast<unsigned>(__builtin_ctzll(low) >> 3);
  std::uint64_t high = (w[1] - ones) & ~w[1] & (ones << 7);
  return high != 0 ? 8 + static_cast<unsigned>(__builtin_ctzll(high) >> 3) : 16;
#else
  const void* zero = std::memchr(p, 0, stride_window);
  return zero != nullptr ? static_cast<unsigned>(static_cast<const unsigned char*>(zero) - p)
                         : static_cast<unsigned>(stride_window);
#endif
}

// Steps from p over the groups that wanted does not name, each in one
// stride by its type, while a whole group and the window after its code lie
// before e; returns the first group it did not step over: a wanted one, a
// chunk, a code of no type or beyond the table, a string longer than the
// window, or one too near e; with keep, a group of code 0 that starts
// before keep_end and whose value keep does not hold is stepped over too.
// Nothing is converted or classified on the way but by the code's two table
// entries. Each size is a branch of its own with the size a constant, not a
// step computed from the table: entities repeat their codes in the same
// order, the processor learns the order, and a step past a fixed-size value
// then waits for no load (measured faster than a computed step, with or
// without a branch for strings, and than a string's end found in a mask of
// 64 bytes made ahead).
template <std::size_t code_size>
const unsigned char* stride_over(const unsigned char* p, const unsigned char* e,
                                 const unsigned char* wanted, const dxf_code_zero_values* keep,
                                 const unsigned char* keep_end) {
  if (static_cast<std::size_t>(e - p) < code_size + stride_window) return p;
  const unsigned char* last = e - (code_size + stride_window);
  while (p <= last) {
    unsigned code = code_size == 1 ? p[0] : p[0] | (static_cast<unsigned>(p[1]) << 8);
    if (code >= dxf_code_limit) break;
    const stride s = strides[code];
    if (wanted[code] != 0) {
      if (code != 0 || keep == nullptr || p >= keep_end) break;
      unsigned size = first_zero(p + code_size);
      if (size == stride_window || dxf_value_is_kept(*keep, p + code_size, size)) break;
      p += code_size + size + 1;
      continue;
    }
    if (s.fixed == 8) {
      p += code_size + 8;
    } else if (s.text) {
      unsigned step = first_zero(p + code_size) + 1;
      if (step > stride_window) break;
      p += code_size + step;
    } else if (s.fixed == 2) {
      p += code_size + 2;
    } else if (s.fixed == 4) {
      p += code_size + 4;
    } else if (s.fixed == 1) {
      p += code_size + 1;
    } else {
      break;
    }
  }
  return p;
}

// The code at p, with left bytes at hand, into *code: its size as written
// (a byte, or 255 and two more, in R12 binary; else two bytes), or 0 where
// it lies across blocks.
std::size_t binary_code(const unsigned char* p, std::size_t left, bool one_byte_codes,
                        unsigned* code) {
  if (!one_byte_codes) {
    if (left < 2) return 0;
    *code = p[0] | (static_cast<unsigned>(p[1]) << 8);
    return 2;
  }
  if (left < 1) return 0;
  if (p[0] != 255) {
    *code = p[0];
    return 1;
  }
  if (left < 3) return 0;
  *code = p[1] | (static_cast<unsigned>(p[2]) << 8);
  return 3;
}

}  // namespace

dxf_value_type dxf_type_of(unsigned code) {
  return code < dxf_code_limit ? value_types[code] : dxf_value_type::unknown;
}

std::string dxf_position_text(bool binary, std::uint64_t where) {
  return (binary ? " at byte " : " at line ") + std::to_string(where);
}

dxf_reader::dxf_reader(block_source* source, const dxf_wanted_codes* wanted)
    : source_(source), wanted_(wanted) {}

dxf_reader::dxf_reader(block_source* source, const dxf_wanted_codes* wanted,
                       const dxf_reader_start& start)
    : source_(source), wanted_(wanted) {
  stage_ = 2;
  binary_ = start.binary;
  one_byte_codes_ = start.one_byte_codes;
  block_offset_ = start.offset;
  line_ = start.line;
  started_ = true;
}

std::uint64_t dxf_reader::position() const {
  return binary_ ? offset() : line_;
}

// Gathers the head, which may come in blocks of any size, and tells the form.
bool dxf_reader::start() {
  stage_ = 1;
  while (head_.size() < dxf_start_size && !source_done_) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    block_status s = source_->next(&data, &size);
    if (s != block_status::bytes) {
      source_done_ = true;
      if (s == block_status::given_up) final_ = dxf_read::given_up;
      break;
    }
    std::size_t take = dxf_start_size - head_.size();
    if (take > size) take = size;
    head_.append(reinterpret_cast<const char*>(data), take);
    if (take < size) {
      rest_begin_ = data + take;
      rest_end_ = data + size;
    }
  }
  if (final_ == dxf_read::given_up) return false;
  const unsigned char* h = reinterpret_cast<const unsigned char*>(head_.data());
  dxf_reader_start form = dxf_start_of(h, head_.size());
  binary_ = form.binary;
  one_byte_codes_ = form.one_byte_codes;
  block_begin_ = h;
  at_ = h + form.offset;
  end_ = h + head_.size();
  return true;
}

// Moves on to the next block once [at_, end_) is used up. False at the end of
// the file or when the source gave up (given_up_ tells).
bool dxf_reader::more() {
  block_offset_ += static_cast<std::uint64_t>(end_ - block_begin_);
  block_begin_ = at_ = end_;
  if (stage_ == 1) {
    stage_ = 2;
    if (rest_begin_ != rest_end_) {
      block_begin_ = at_ = rest_begin_;
      end_ = rest_end_;
      return true;
    }
  }
  if (source_done_) return false;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  block_status s = source_->next(&data, &size);
  if (s == block_status::bytes && size > 0) {
    block_begin_ = at_ = data;
    end_ = data + size;
    return true;
  }
  source_done_ = true;
  if (s == block_status::given_up) given_up_ = true;
  return false;
}

int dxf_reader::peek() {
  while (at_ == end_) {
    if (!more()) return -1;
  }
  return *at_;
}

dxf_read dxf_reader::fail(const char* what, std::uint64_t where) {
  failure_what_ = what;
  failure_where_ = where;
  return final_ = dxf_read::unreadable;
}

dxf_read dxf_reader::stop() {
  return final_ = given_up_ ? dxf_read::given_up : dxf_read::end;
}

dxf_read dxf_reader::next_first(dxf_group* g) {
  if (final_ != dxf_read::group) return final_;
  if (stage_ == 0 && !start()) return final_;
  return binary_ ? next_binary(g) : next_ascii(g);
}

// The first byte b in [p, e), or null: eight bytes at a time while the
// values are short (most are), the C library's search for long ones.
const unsigned char* dxf_reader::find_byte(const unsigned char* p, const unsigned char* e,
                                           unsigned char b) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const std::uint64_t ones = 0x0101010101010101ull;
  const std::uint64_t pattern = ones * b;
  for (int words = 0; words < 4 && e - p >= 8; words++, p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    w ^= pattern;
    // The lowest byte that was b is the lowest with its high bit set here;
    // a borrow can mark only bytes above it.
    std::uint64_t hit = (w - ones) & ~w & (ones << 7);
    if (hit != 0) return p + (__builtin_ctzll(hit) >> 3);
  }
#endif
  return static_cast<const unsigned char*>(std::memchr(p, b, static_cast<std::size_t>(e - p)));
}

// The zero byte that ends the binary string at v, or null where [v, e)
// holds none: most strings end within the window that a stride looks at.
const unsigned char* dxf_reader::string_end(const unsigned char* v, const unsigned char* e) {
  if (static_cast<std::size_t>(e - v) >= stride_window) {
    unsigned in_window = first_zero(v);
    if (in_window < stride_window) return v + in_window;
  }
  return find_byte(v, e, 0);
}

// Reads bytes up to the next stop byte, across blocks, keeping them in carry_
// when hold (up to one byte more than can be held). Returns the bytes' count
// before the stop byte, which is consumed; *found is false when the file
// ended first, *any false when it ended before a single byte.
std::size_t dxf_reader::read_until(unsigned char stop_byte, bool hold, bool* found, bool* any,
                                   unsigned char* last) {
  carry_.clear();
  std::size_t size = 0;
  *found = false;
  *any = false;
  for (;;) {
    if (at_ == end_ && !more()) return size;
    *any = true;
    const unsigned char* hit = find_byte(at_, end_, stop_byte);
    const unsigned char* piece_end = hit != nullptr ? hit : end_;
    std::size_t n = static_cast<std::size_t>(piece_end - at_);
    if (n > 0) {
      *last = piece_end[-1];
      if (hold && carry_.size() <= dxf_max_held_value) {
        std::size_t room = dxf_max_held_value + 1 - carry_.size();
        carry_.append(reinterpret_cast<const char*>(at_), n < room ? n : room);
      }
      size += n;
    }
    if (hit != nullptr) {
      at_ = hit + 1;
      *found = true;
      return size;
    }
    at_ = end_;
  }
}

dxf_read dxf_reader::next_binary(dxf_group* g) {
  for (;;) {
    const dxf_code_zero_values* keep = only_code_zero_ ? keep_ : nullptr;
    const unsigned char* keep_end = keep == nullptr ? nullptr : keep_end_of_block();
    at_ = one_byte_codes_ ? stride_over<1>(at_, end_, wanted_->wanted, keep, keep_end)
                          : stride_over<2>(at_, end_, wanted_->wanted, keep, keep_end);
    const unsigned char* p = at_;
    std::size_t left = static_cast<std::size_t>(end_ - p);
    unsigned code = 0;
    std::size_t code_size = binary_code(p, left, one_byte_codes_, &code);
    const unsigned char* v = p + code_size;
    left -= code_size;
    dxf_value_type t = dxf_type_of(code);
    const unsigned char* after = nullptr;
    std::size_t n = 0;
    if (code_size == 0) {
      // the code lies across blocks
    } else if (t == dxf_value_type::text) {
      const unsigned char* zero = string_end(v, end_);
      if (zero != nullptr) {
        after = zero + 1;
        n = static_cast<std::size_t>(zero - v);
      }
    } else if (t == dxf_value_type::chunk) {
      if (left >= 1 && left - 1 >= v[0]) after = v + 1 + v[0];
    } else {
      n = fixed_size(t);
      if (n != 0 && left >= n) after = v + n;  // an unknown type fails below
    }
    if (after == nullptr) {
      dxf_read r = next_binary_slow(g);
      if (r != dxf_read::group || wants(g->code)) return r;
      continue;
    }
    if (!wants(code)) {
      at_ = after;
      continue;
    }
    g->code = code;
    g->where = g->offset = block_offset_ + static_cast<std::uint64_t>(p - block_begin_);
    set_value(g, v, n, t == dxf_value_type::text);
    if (is_integer(t)) {
      g->has_integer = true;
      g->integer = little_endian(v, n);
    }
    at_ = after;
    started_ = true;
    return dxf_read::group;
  }
}

// A binary group whose code, and the window after it, lie in the bytes at
// hand, read as next_binary reads it.
struct dxf_reader::binary_group {
  unsigned code;
  std::uint64_t code_bytes;  // as written, first lowest
  std::size_t code_size;
  dxf_value_type type;
  const unsigned char* value;
  std::size_t size;
  const unsigned char* after;
};

namespace {

// The margin that a group's code and the window after it need.
constexpr std::ptrdiff_t group_margin = 3 + stride_window;

}  // namespace

// False for a code of no type, a chunk, or a string whose end the bytes at
// hand do not hold: those are read as ever.
bool dxf_reader::binary_group_at(const unsigned char* p, binary_group* b) const {
  if (end_ - p < group_margin) return false;
  b->code = 0;
  b->code_size = binary_code(p, static_cast<std::size_t>(end_ - p), one_byte_codes_, &b->code);
  b->code_bytes = 0;
  for (std::size_t i = 0; i < b->code_size; i++) {
    b->code_bytes |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  }
  b->type = dxf_type_of(b->code);
  b->value = p + b->code_size;
  if (b->type == dxf_value_type::text) {
    const unsigned char* zero = string_end(b->value, end_);
    if (zero == nullptr) return false;
    b->size = static_cast<std::size_t>(zero - b->value);
    b->after = zero + 1;
    return true;
  }
  b->size = fixed_size(b->type);
  b->after = b->value + b->size;
  return b->size != 0;
}

int dxf_reader::peek_groups_binary(bool from_code_zero, dxf_group* out, int most, peeked* after,
                                   entity_shape* learn) {
  const unsigned char* p = at_;
  if (learn != nullptr) learn->groups = 0;
  bool learning = learn != nullptr && from_code_zero;
  int n = 0;
  int place = 0;
  bool first = true;
  for (;;) {
    binary_group b;
    if (!binary_group_at(p, &b)) return -1;
    if (first && from_code_zero) {
      if (b.code != 0) return -1;
    } else if (b.code == 0) {
      break;
    }
    if (learning) {
      // A shape's strings are found within the window, and its first's
      // value is compared as a word.
      bool text = b.type == dxf_value_type::text;
      if (place == entity_shape::most_groups || (text && b.size >= stride_window) ||
          (first && (!text || b.size >= 8))) {
        learning = false;
      } else {
        learn->code_line[place] = b.code_bytes;
        learn->code_mask[place] = ~0u >> (32 - 8 * b.code_size);
        learn->code_size[place] = static_cast<unsigned char>(b.code_size);
        learn->value_size[place] = static_cast<unsigned char>(text ? 0 : b.size);
        if (first) {
          std::uint64_t w;
          std::memcpy(&w, b.value, 8);
          learn->keyword_mask = ~0ull >> (56 - 8 * b.size);
          learn->keyword_line = w & learn->keyword_mask;
          learn->keyword_size = static_cast<unsigned char>(b.size);
        }
      }
    }
    first = false;
    if (wants(b.code)) {
      if (n == most) return -1;
      if (learning) learn->place[n] = place;
      dxf_group& g = out[n++];
      g.code = b.code;
      g.where = g.offset = block_offset_ + static_cast<std::uint64_t>(p - block_begin_);
      set_value(&g, b.value, b.size, b.type == dxf_value_type::text);
      if (is_integer(b.type)) {
        g.has_integer = true;
        g.integer = little_endian(b.value, b.size);
      }
    }
    p = b.after;
    place++;
  }
  if (learning) {
    learn->groups = place;
    learn->wanted = wanted_;
  }
  after->at = p;
  after->line = line_;
  return n;
}

int dxf_reader::peek_alike_binary(const entity_shape& shape, const unsigned char* last, int most,
                                  taken_value* values, peeked* after) {
  const unsigned char* p = at_;
  int n = 0;
  const int groups = shape.groups;
  // The same bytes of each code in its place are the same code: its type
  // and whether it is wanted are the shape's. The value of code 0 is
  // compared with its zero byte as one masked word.
  while (n < most && p < last) {
    if (end_ - p < group_margin) return n;
    std::uint32_t code;
    std::memcpy(&code, p, 4);
    if ((code & shape.code_mask[0]) != shape.code_line[0]) return n;
    std::uint64_t word;
    std::memcpy(&word, p + shape.code_size[0], 8);
    if ((word & shape.keyword_mask) != shape.keyword_line) return n;
    p += shape.code_size[0] + shape.keyword_size + 1;
    taken_value taken = {nullptr, 0};
    for (int place = 1; place < groups; place++) {
      if (end_ - p < group_margin) return n;
      std::memcpy(&code, p, 4);
      if ((code & shape.code_mask[place]) != shape.code_line[place]) return n;
      const unsigned char* v = p + shape.code_size[place];
      std::size_t size = shape.value_size[place];
      if (size == 0) {
        size = first_zero(v);
        if (size == stride_window) return n;
        if (place == shape.taken) taken = {v, size};
        size++;
      }
      p = v + size;
    }
    // The entity ends at a group of code 0 written as its own, whole.
    if (end_ - p < group_margin) return n;
    std::memcpy(&code, p, 4);
    if ((code & shape.code_mask[0]) != shape.code_line[0] ||
        first_zero(p + shape.code_size[0]) == stride_window) {
      return n;
    }
    values[n] = taken;
    after[n] = {p, line_};
    n++;
  }
  return n;
}

// Copies the next n bytes to dest (null: drops them), across blocks. False
// when the file ends first or the source gives up.
bool dxf_reader::gather(unsigned char* dest, std::size_t n) {
  while (n > 0) {
    if (at_ == end_ && !more()) return false;
    std::size_t take = static_cast<std::size_t>(end_ - at_);
    if (take > n) take = n;
    if (dest != nullptr) {
      std::memcpy(dest, at_, take);
      dest += take;
    }
    at_ += take;
    n -= take;
  }
  return true;
}

dxf_read dxf_reader::next_binary_slow(dxf_group* g) {
  std::uint64_t where = position();
  if (peek() == -1) return stop();
  unsigned char b[8];
  unsigned code;
  if (one_byte_codes_) {
    gather(b, 1);
    code = b[0];
    if (code == 255) {
      if (!gather(b, 2)) return given_up_ ? stop() : fail("group code cut off", where);
      code = b[0] | (static_cast<unsigned>(b[1]) << 8);
    }
  } else {
    if (!gather(b, 2)) return given_up_ ? stop() : fail("group code cut off", where);
    code = b[0] | (static_cast<unsigned>(b[1]) << 8);
  }
  dxf_value_type t = dxf_type_of(code);
  if (t == dxf_value_type::unknown) return fail("unknown value type", where);
  std::uint64_t value_at = position();
  g->code = code;
  g->where = g->offset = where;
  if (t == dxf_value_type::text) {
    bool want = wants(code);
    bool found = false, any = false;
    unsigned char last = 0;
    std::size_t size = read_until(0, want, &found, &any, &last);
    if (given_up_) return stop();
    if (!found) return fail("value cut off", value_at);
    set_value(g, reinterpret_cast<const unsigned char*>(carry_.data()), size, want);
    return dxf_read::group;
  }
  set_value(g, nullptr, 0, false);
  if (t == dxf_value_type::chunk) {
    if (!gather(b, 1) || !gather(nullptr, b[0])) {
      return given_up_ ? stop() : fail("value cut off", value_at);
    }
    return dxf_read::group;
  }
  std::size_t n = fixed_size(t);
  if (!gather(b, n)) return given_up_ ? stop() : fail("value cut off", value_at);
  if (is_integer(t)) {
    g->has_integer = true;
    g->integer = little_endian(b, n);
  }
  return dxf_read::group;
}
