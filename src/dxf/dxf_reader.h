// A DXF drawing's groups, read one at a time from a block_source: the group
// code and the value, of the codes the caller wants.
//
// ASCII: each group is two lines, its code (a decimal number, spaces or tabs
// around it allowed) and its value, of any length; lines end in LF or CR LF.
// The file may open with a UTF-8 byte-order mark and blank lines, and may end
// in blank lines (a Ctrl-Z among them); the last value may lack its line end.
//
// Binary: the 22-byte sentinel (dxf_form.h tells the form), then groups of a code and a
// value whose type the code's range sets (dxf_type_of). Codes are one byte
// in R12 files, 255 escaping a two-byte little-endian code, and two bytes
// little-endian in later ones; the first group tells which: it is 0 SECTION,
// so R12 files go on with the byte 0 and then 'S', later ones with two bytes
// 0. Values: strings end in a zero byte; reals are 8-byte IEEE doubles;
// integers 2, 4 or 8 bytes and booleans 1 byte, all little-endian; binary
// chunks are a length byte and that many bytes.
//
// Groups of codes the caller does not want are stepped over within the
// reader, their values neither copied nor converted. Memory does not grow
// with the file: a value is held only up to dxf_max_held_value bytes, and a
// group that spans two blocks is carried in a buffer of the reader's own.
#ifndef TARVELD_DXF_READER_H
#define TARVELD_DXF_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/block_source.h"
#include "dxf/dxf_form.h"

// The longest value handed over; longer ones come as too_long.
constexpr std::size_t dxf_max_held_value = 65536;

// The codes that are wanted one by one; the rest are wanted or not together.
constexpr unsigned dxf_code_limit = 1072;

enum class dxf_value_type : unsigned char {
  text,  // a string; in binary files zero-terminated
  real,  // 8 bytes in binary files
  int16,
  int32,
  int64,
  boolean,  // 1 byte in binary files
  chunk,    // binary data: in binary files a length byte and the bytes
  unknown,  // no type: a binary file with this code cannot be read on
};

// The type of the values of code in binary files.
dxf_value_type dxf_type_of(unsigned code);

// Which groups the caller reads: wanted[code] is 1 for those codes, and
// others is 1 when every code from dxf_code_limit on is wanted too.
struct dxf_wanted_codes {
  unsigned char wanted[dxf_code_limit];
  unsigned char others;
};

struct dxf_group {
  unsigned code;
  // Where the group starts: the 1-based line of its code in an ASCII file,
  // the byte offset of its code in a binary one.
  std::uint64_t where;
  // The byte offset of its code (in an ASCII file, of its code line).
  std::uint64_t offset;
  // When held, the value's bytes [text, text + size), valid until the next
  // call: an ASCII value's line without its line end, or a binary string
  // without its zero byte (a binary file's other values are not held).
  const unsigned char* text;
  std::size_t size;
  bool held;
  // A value longer than dxf_max_held_value: not held.
  bool too_long;
  // A binary file's integer or boolean value.
  bool has_integer;
  long long integer;
};

enum class dxf_read {
  group,       // *g holds the next group
  end,         // the file ended where a group would start
  unreadable,  // the file cannot be read on: failure() tells why and where
  given_up,    // the source gave up a read
};

// "at line N" in an ASCII file, "at byte N" in a binary one: the one
// spelling of a place in the file that messages use.
std::string dxf_position_text(bool binary, std::uint64_t where);

// How an ASCII file's lines are searched: a byte at a time, or 16 or 32
// bytes a step. Every search hands over the same groups.
enum class dxf_line_search { portable, sse2, avx2 };

// Whether this build and processor have the search.
bool dxf_line_search_available(dxf_line_search search);
// The fastest search that this build and processor have.
dxf_line_search dxf_best_line_search();

struct dxf_ascii_cache;

// Values of code 0, by their bytes: [text[i], text[i] + size[i]), with a
// filter of their signs (dxf_value_sign) that tells most other values apart
// at once, and whether one has 63 bytes or more.
struct dxf_code_zero_values {
  int count;
  const char* const* text;
  const std::size_t* size;
  std::uint64_t signs[4];
  bool long_values;
};

dxf_code_zero_values dxf_code_zero_values_of(int count, const char* const* text,
                                             const std::size_t* size);

// A value's size, first and last byte, mixed into 8 bits; size 1 to 62.
inline unsigned dxf_value_sign(const unsigned char* value, std::size_t size) {
  std::uint32_t key = static_cast<std::uint32_t>(size) | std::uint32_t{value[0]} << 8 |
                      std::uint32_t{value[size - 1]} << 16;
  return (key * 0x9E3779B1u) >> 24;
}

// Whether keep holds the value of size bytes at value.
inline bool dxf_value_is_kept(const dxf_code_zero_values& keep, const unsigned char* value,
                              std::size_t size) {
  if (size == 0) return false;
  if (size < 63) {
    unsigned sign = dxf_value_sign(value, size);
    if (((keep.signs[sign >> 6] >> (sign & 63)) & 1) == 0) return false;
  } else if (!keep.long_values) {
    return false;
  }
  for (int k = 0; k < keep.count; k++) {
    if (keep.size[k] != size) continue;
    const char* text = keep.text[k];
    std::size_t i = 0;
    while (i < size && static_cast<unsigned char>(text[i]) == value[i]) i++;
    if (i == size) return true;
  }
  return false;
}

class dxf_reader {
 public:
  // Reads the source from the file's first byte, in the form that
  // dxf_start_of tells from its head, handing over the groups that wanted
  // names. The source and wanted outlive the reader.
  dxf_reader(block_source* source, const dxf_wanted_codes* wanted);
  // Reads the source, whose first byte begins the group at start (a file
  // read from within), in the form start tells.
  dxf_reader(block_source* source, const dxf_wanted_codes* wanted, const dxf_reader_start& start);
  ~dxf_reader();
  dxf_reader(const dxf_reader&) = delete;
  dxf_reader& operator=(const dxf_reader&) = delete;

  // Hands over the groups that wanted names from the next call on. With
  // only_code_zero (wanted names code 0 and no other), the groups up to the
  // next code 0 are stepped over by their line ends alone, each code line
  // checked but none converted.
  void set_wanted(const dxf_wanted_codes* wanted, bool only_code_zero = false) {
    wanted_ = wanted;
    only_code_zero_ = only_code_zero;
    keep_ = nullptr;
  }

  // With only code 0 wanted, up to the next set_wanted: a group of code 0
  // whose value is none of keep's and that starts before the byte offset
  // until is stepped over too, where the bytes at hand hold it and the next
  // group's code (else it is handed over as before). keep outlives that.
  void pass_over_code_zero(const dxf_code_zero_values* keep, std::uint64_t until) {
    keep_ = keep;
    keep_until_ = until;
  }

  // For tests: searches an ASCII file's lines by search (one that is
  // available) rather than the fastest.
  void use_line_search(dxf_line_search search) { search_ = search; }

  // Reads the next wanted group into *g, stepping over the others. Once it
  // returns anything but group, it returns the same again.
  dxf_read next(dxf_group* g) {
    if (final_ != dxf_read::group || stage_ == 0) return next_first(g);
    return binary_ ? next_binary(g) : next_ascii(g);
  }

  // Between groups, for a caller that takes whole entities of the
  // ordinary kind itself: the groups from the next one up to the next group
  // of code 0 (with from_code_zero, the next group must be one and is
  // taken, and the groups up to the one after it), each as next would hand
  // it over, the wanted ones into out. Returns how many, or -1, with the
  // reader unmoved, where they do not all lie in the bytes at hand, a code
  // line is no code (a binary code has no type or a chunk), more than most
  // are wanted, or the reader is not reading groups: next then reads them as
  // it always does.
  // The values' bytes are valid until the reader moves; pass_peeked moves
  // it past the groups peeked, as that many calls of next would have.
  struct peeked {
    const unsigned char* at;
    std::uint64_t line;
  };
  // The lines of an entity that peek_groups read whole from its group of
  // code 0, learnt where the caller asks: entities of one kind in a row are
  // mostly written alike, and peek_alike reads one that is written exactly
  // as the one learnt (every code line the same bytes, and the same value
  // of code 0) without a code to parse or look up.
  struct entity_shape {
    static constexpr int most_groups = 16;
    int groups = 0;  // none learnt, or a line of 8 bytes or more among them
    const dxf_wanted_codes* wanted = nullptr;
    // Each code line's bytes and LF (binary: each code's bytes as written),
    // first lowest.
    std::uint64_t code_line[most_groups] = {};
    std::uint64_t code_mask[most_groups] = {};  // which bytes of the word
    std::uint64_t keyword_line = 0;             // the value of code 0, so
    std::uint64_t keyword_mask = 0;             // and which bytes of the word
    unsigned char keyword_size = 0;             // binary: its bytes before the zero byte
    // Binary: how many bytes each code has, and its value's size (0: a
    // string, to its zero byte).
    unsigned char code_size[most_groups] = {};
    unsigned char value_size[most_groups] = {};
    int place[most_groups] = {};  // the group of each wanted one handed over
    // The group whose value peek_alike hands over; -1: the caller takes
    // none of the shape's entities that way. Set by the caller.
    int taken = -1;
  };
  int peek_groups(bool from_code_zero, dxf_group* out, int most, peeked* after,
                  entity_shape* learn = nullptr);
  // From a group of code 0: the entities in a row, at most most, that each
  // start before the byte offset until, lie with the code line after them
  // in the bytes at hand, are written as shape's (learnt with the wanted
  // codes in use), and end at a code line written as their first. Returns
  // how many, with the reader unmoved; for each, the value of its group
  // shape.taken (a CR before its LF taken off) as peek_groups would have
  // handed it over, and the place after it for pass_peeked.
  struct taken_value {
    const unsigned char* text;
    std::size_t size;
  };
  int peek_alike(const entity_shape& shape, std::uint64_t until, int most, taken_value* values,
                 peeked* after);
  void pass_peeked(const peeked& after);

  // After unreadable: "WHAT at line N" or "WHAT at byte N".
  std::string failure() const { return failure_what_ + dxf_position_text(binary_, failure_where_); }
  // The same in parts: what, and its line or byte.
  const char* failure_what() const { return failure_what_; }
  std::uint64_t failure_where() const { return failure_where_; }
  bool binary() const { return binary_; }
  bool one_byte_codes() const { return one_byte_codes_; }
  // The byte offset of the next byte the reader takes.
  std::uint64_t offset() const {
    return block_offset_ + static_cast<std::uint64_t>(at_ - block_begin_);
  }
  // The 1-based line (ASCII) or the byte offset (binary) where the next group
  // would start: at the end of the file, where the file ends.
  std::uint64_t position() const;

 private:
  dxf_read next_first(dxf_group* g);
  bool start();
  bool more();
  int peek();
  bool wants(unsigned code) const {
    return code < dxf_code_limit ? wanted_->wanted[code] != 0 : wanted_->others != 0;
  }
  dxf_read fail(const char* what, std::uint64_t where);
  dxf_read stop();
  dxf_read next_ascii(dxf_group* g);
  dxf_read next_ascii_slow(dxf_group* g);
  bool step_to_code_zero();
  // keep_until_ in the bytes at hand: their start or end where it lies
  // before or past them.
  const unsigned char* keep_end_of_block() const {
    std::uint64_t size = static_cast<std::uint64_t>(end_ - block_begin_);
    return keep_until_ <= block_offset_          ? block_begin_
           : keep_until_ - block_offset_ >= size ? end_
                                                 : block_begin_ + (keep_until_ - block_offset_);
  }
  bool code_of(dxf_ascii_cache& cache, const unsigned char* at, const unsigned char* lf,
               unsigned* code, int* want);
  struct binary_group;
  bool binary_group_at(const unsigned char* p, binary_group* b) const;
  static const unsigned char* string_end(const unsigned char* v, const unsigned char* e);
  int peek_groups_binary(bool from_code_zero, dxf_group* out, int most, peeked* after,
                         entity_shape* learn);
  int peek_alike_binary(const entity_shape& shape, const unsigned char* last, int most,
                        taken_value* values, peeked* after);
  dxf_read skip_trailing_blanks(std::uint64_t blank_line);
  dxf_read next_binary(dxf_group* g);
  dxf_read next_binary_slow(dxf_group* g);
  bool gather(unsigned char* dest, std::size_t n);
  static const unsigned char* find_byte(const unsigned char* p, const unsigned char* e,
                                        unsigned char b);
  std::size_t read_until(unsigned char stop_byte, bool hold, bool* found, bool* any,
                         unsigned char* last);
  void set_value(dxf_group* g, const unsigned char* text, std::size_t size, bool want) {
    g->has_integer = false;
    g->integer = 0;
    g->held = want && size <= dxf_max_held_value;
    g->too_long = want && size > dxf_max_held_value;
    g->text = g->held ? text : nullptr;
    g->size = g->held ? size : 0;
  }

  block_source* source_;
  const dxf_wanted_codes* wanted_;
  const unsigned char* at_ = nullptr;  // the unread bytes of the block: [at_, end_)
  const unsigned char* end_ = nullptr;
  const unsigned char* block_begin_ = nullptr;
  std::uint64_t block_offset_ = 0;  // file offset of block_begin_
  // The first bytes of the file, gathered to tell the form, and the rest of
  // the block that they were taken from; handed out before the next block.
  std::string head_;
  const unsigned char* rest_begin_ = nullptr;
  const unsigned char* rest_end_ = nullptr;
  int stage_ = 0;             // 0 before start, 1 reading the head, 2 past it
  bool source_done_ = false;  // the source said end or given_up: it is not asked again
  bool given_up_ = false;
  bool binary_ = false;
  bool one_byte_codes_ = false;
  bool started_ = false;              // a group has been read
  std::uint64_t line_ = 1;            // the line of at_ in an ASCII file
  dxf_read final_ = dxf_read::group;  // what every further call returns, once not group
  const char* failure_what_ = "";
  std::uint64_t failure_where_ = 0;
  std::string carry_;  // a value that spans blocks
  // ASCII: the fast path's caches (dxf_ascii_lines.h), its search, and
  // whether only code 0 is wanted.
  std::unique_ptr<dxf_ascii_cache> ascii_;
  dxf_line_search search_ = dxf_best_line_search();
  bool only_code_zero_ = false;
  const dxf_code_zero_values* keep_ = nullptr;  // null: every code 0 is handed over
  bool cr_lf_ = false;  // the step has met code lines that end in CR LF
  std::uint64_t keep_until_ = 0;
};

// The integer value of a group: a binary file's integer, or an ASCII value
// that is a decimal integer (spaces and tabs around it allowed). False when
// the value is neither, or is not held.
bool dxf_integer_of(const dxf_group& g, long long* value);

#endif  // TARVELD_DXF_READER_H
