#include "dxf/dxf_pieces.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "drawing/drawing_blocks.h"
#include "dxf/dxf_tally.h"
#include "platform/thread.h"

namespace {

constexpr std::uint8_t held_flag = 1, too_long_flag = 2, integer_flag = 4;
// How many logged groups before a name it is told ahead: some 16 names'
// lookups under way at once in a drawing of many block definitions.
constexpr std::size_t names_ahead = 96;
// A piece reads on past its block in reads that start small (most pieces
// need a few bytes more) and grow for a long value.
constexpr unsigned long first_tail_read = 4096;
constexpr unsigned long longest_tail_read = 16 * 1024;
// Pieces read ahead of the join, beyond one a thread: one more for each
// thread, and two. With two alone, 8 threads stood idle a third of the
// time, every slot filled behind a piece that the join had not yet taken;
// a slot costs only the groups it keeps of a piece.
constexpr unsigned spare_pieces_each = 1, spare_pieces = 2;

// A group that a piece kept.
struct logged {
  std::uint64_t where;  // ASCII: lines after the piece's first; binary: its offset
  std::uint32_t code;
  std::uint32_t text;  // in the piece's texts
  std::uint32_t size;
  std::uint8_t keyword;  // code 0
  std::uint8_t flags;
};

enum class piece_end {
  next,           // at the first group of code 0 past the block
  file_end,       // the file ended
  unreadable,     // the reader cannot read on
  block_failed,   // the read of the block failed
  tail_failed,    // a read past the block failed
  beyond,         // the file ends before the block
  no_memory,      // the piece could not be kept
};

// A run as a piece keeps it: its names are run_names[first, first + count).
struct kept_run {
  std::uint32_t first;
  std::uint32_t count;
  std::uint64_t inserts;
  std::uint32_t covered;  // the groups of its INSERTs that follow it in the log
  // Where its first INSERT starts: its offset, and its line after the
  // piece's first. Where a walk takes every run whole, the INSERTs' groups
  // are not kept, and a walk that cannot take one reads on from there.
  std::uint64_t offset, where;
  bool dropped;
};

struct run_name {
  std::uint32_t text;
  std::uint32_t size;
  std::uint64_t quantity;
  std::uint64_t first;
  std::uint64_t hash;
};

// Each on cache lines of its own: the threads fill pieces side by side.
struct alignas(64) piece {
  std::uint64_t index = 0;
  std::vector<kept_run> runs;
  std::vector<run_name> run_names;
  bool done = false;
  bool has_start = false;
  std::uint64_t start = 0;  // the guessed first group
  std::vector<logged> log;
  std::vector<unsigned char> texts;
  piece_end end = piece_end::beyond;
  std::uint64_t end_offset = 0;  // next: where the group past the block starts
  std::uint64_t end_lines = 0;   // ASCII: lines from the start to that group or the end
  std::uint64_t end_position = 0;  // binary: the offset where the file ended
  const char* what = "";
  std::uint64_t what_where = 0;  // ASCII: lines after the start; binary: the offset
  bool file_ends_in_block = false;
};

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t';
}

// The start of a line from p whose text is the code 0 and whose next line
// begins like a keyword; it must lie in [p, e).
const unsigned char* ascii_start(const unsigned char* p, const unsigned char* e) {
  for (; p < e; p++) {
    if (p[-1] != '\n') {
      p = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
      if (p == nullptr || ++p >= e) return nullptr;
    }
    const unsigned char* q = p;
    while (q < e && is_blank(*q)) q++;
    const unsigned char* digits = q;
    while (q < e && *q == '0') q++;
    if (q == digits || q - digits > 6) continue;
    while (q < e && is_blank(*q)) q++;
    if (q < e && *q == '\r') q++;
    if (q + 1 >= e || *q != '\n') continue;
    unsigned char c = q[1];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c == '*') {
      return p;
    }
  }
  return nullptr;
}

// The first code 0 with a keyword-like value after it, in [p, e): at least
// three capitals, digits or '_$*' (a small integer's zero bytes followed by
// a code in the range of capitals would pass for one), then a code of a
// known type where the bytes show it.
const unsigned char* binary_start(const unsigned char* p, const unsigned char* e,
                                  bool one_byte_codes) {
  std::size_t code_size = one_byte_codes ? 1 : 2;
  for (; p + code_size < e; p++) {
    p = static_cast<const unsigned char*>(std::memchr(p, 0, static_cast<std::size_t>(e - p)));
    if (p == nullptr) return nullptr;
    if (!one_byte_codes && (p + 1 >= e || p[1] != 0)) continue;
    const unsigned char* v = p + code_size;
    const unsigned char* q = v;
    while (q < e && q - v < 48 &&
           ((*q >= 'A' && *q <= 'Z') || (*q >= '0' && *q <= '9') || *q == '_' || *q == '$' ||
            *q == '*')) {
      q++;
    }
    if (q - v < 3 || q >= e || *q != 0 || (*v >= '0' && *v <= '9')) continue;
    const unsigned char* next = q + 1;
    if (one_byte_codes && next < e && *next != 255 &&
        dxf_type_of(*next) == dxf_value_type::unknown) {
      continue;
    }
    if (!one_byte_codes && next + 1 < e &&
        dxf_type_of(next[0] | (static_cast<unsigned>(next[1]) << 8)) == dxf_value_type::unknown) {
      continue;
    }
    return p;
  }
  return nullptr;
}

// A piece's bytes: its block from the start, then reads past it.
class piece_source : public block_source {
 public:
  piece_source(const host_services* host, int handle, const unsigned char* from,
               const unsigned char* to, std::uint64_t tail_at, bool file_ended,
               std::vector<unsigned char>* tail)
      : host_(host), handle_(handle), from_(from), to_(to), tail_at_(tail_at),
        ended_(file_ended), tail_(tail) {}

  block_status next(const unsigned char** data, std::size_t* size) override {
    if (from_ != to_) {
      *data = from_;
      *size = static_cast<std::size_t>(to_ - from_);
      from_ = to_;
      return block_status::bytes;
    }
    if (ended_ || failed) return failed ? block_status::given_up : block_status::end;
    host_failure dropped;
    long n = host_->read_at(host_, handle_, tail_->data(), tail_size_, tail_at_, &dropped);
    if (n < 0) {
      failed = true;
      return block_status::given_up;
    }
    if (static_cast<unsigned long>(n) < tail_size_) ended_ = true;
    if (n == 0) return block_status::end;
    tail_at_ += static_cast<std::uint64_t>(n);
    *data = tail_->data();
    *size = static_cast<std::size_t>(n);
    if (tail_size_ < longest_tail_read) tail_size_ *= 2;
    return block_status::bytes;
  }

  bool failed = false;

 private:
  const host_services* host_;
  int handle_;
  const unsigned char* from_;
  const unsigned char* to_;
  std::uint64_t tail_at_;
  bool ended_;
  std::vector<unsigned char>* tail_;
  unsigned long tail_size_ = first_tail_read;
};

// The bytes of a drawing file from an offset: the first are dropped.
class skipping_source : public block_source {
 public:
  skipping_source(operator_console* console, drawing_file* f, std::uint64_t skip)
      : blocks_(console, f), skip_(skip) {}
  block_status next(const unsigned char** data, std::size_t* size) override {
    for (;;) {
      block_status s = blocks_.next(data, size);
      if (s != block_status::bytes || skip_ == 0) return s;
      if (*size > skip_) {
        *data += skip_;
        *size -= static_cast<std::size_t>(skip_);
        skip_ = 0;
        return s;
      }
      skip_ -= *size;
    }
  }

 private:
  drawing_blocks blocks_;
  std::uint64_t skip_;
};

// The names of the run being gathered, by hash: a thread's own, kept from
// one piece to the next (the stamp tells the current run's slots).
struct run_table {
  static constexpr std::size_t slots = 2048;
  std::vector<std::uint32_t> index = std::vector<std::uint32_t>(slots);
  std::vector<std::uint32_t> stamps = std::vector<std::uint32_t>(slots, 0);
  std::uint32_t stamp = 1;
};

// Gathers runs of INSERTs as a piece logs them: an INSERT joins the run
// when its groups, all read, are a name, whole-number grid counts, a layer
// and nothing else the count reads.
class gatherer {
 public:
  gatherer(piece* p, int insert_keyword, bool drop, run_table* table)
      : p_(p), insert_(insert_keyword), drop_(drop), table_(table) {
    table_->stamp++;
  }

  void entity_starts(int keyword, std::uint64_t where, std::uint64_t offset) {
    if (keyword != insert_) {
      close();
      return;
    }
    if (open_ >= 0 && p_->runs[static_cast<std::size_t>(open_)].count == most_run_names) close();
    if (open_ < 0) {
      // The run's group stands before its first INSERT.
      open_ = static_cast<long>(p_->runs.size());
      p_->runs.push_back({static_cast<std::uint32_t>(p_->run_names.size()), 0, 0, 0, offset, where,
                          drop_});
      marker_ = p_->log.size();
      p_->log.push_back({where, dxf_run_code, static_cast<std::uint32_t>(open_), 0, 0, 0});
      names_at_ = p_->run_names.size();
    }
    insert_at_ = p_->log.size();
    texts_at_ = p_->texts.size();
    in_insert_ = true;
    fits_ = true;
    has_name_ = false;
    columns_ = rows_ = 1;
  }

  void group(const dxf_group& g, std::uint32_t text) {
    if (!in_insert_ || !fits_) return;
    if (g.code == 2) {
      if (has_name_) return;
      if (!g.held || g.size == 0) {
        fits_ = false;
        return;
      }
      has_name_ = true;
      name_text_ = text;
      name_size_ = static_cast<std::uint32_t>(g.size);
      name_hash_ = dxf_name_hash(g.text, g.size);
    } else if (g.code == 8) {
      // A layer: runs are taken only where layers are not read.
    } else if (g.code == 70 || g.code == 71) {
      long long v;
      if (!dxf_integer_of(g, &v)) {
        fits_ = false;
        return;
      }
      (g.code == 70 ? columns_ : rows_) = v;
    } else {
      fits_ = false;
    }
  }

  // The INSERT being read, if any, has all its groups.
  void entity_ends() {
    if (!in_insert_) return;
    in_insert_ = false;
    if (!fits_ || !has_name_) {
      close_before(insert_at_);
      return;
    }
    kept_run& run = p_->runs[static_cast<std::size_t>(open_)];
    std::uint64_t n = dxf_grid_placements(columns_, rows_);
    std::size_t slot = slot_of(p_->texts.data() + name_text_, name_size_, name_hash_);
    std::size_t k;
    if (table_->stamps[slot] == table_->stamp) {
      k = table_->index[slot];
    } else {
      if (run.count == most_run_names) {
        // A run of many names ends: a new one begins with the next INSERT.
        close_before(insert_at_);
        return;
      }
      k = add_name(slot, name_text_, name_size_, name_hash_, &run);
    }
    p_->run_names[k].quantity = dxf_add_count(p_->run_names[k].quantity, n);
    run.inserts++;
    if (drop_) {
      // Only a name first placed here keeps its bytes.
      run_name& e = p_->run_names[k];
      std::size_t keep = texts_at_;
      if (e.text >= texts_at_) {
        std::memmove(p_->texts.data() + keep, p_->texts.data() + e.text, e.size);
        e.text = static_cast<std::uint32_t>(keep);
        keep += e.size;
      }
      p_->texts.resize(keep);
      p_->log.resize(insert_at_);
    }
    run.covered = static_cast<std::uint32_t>(p_->log.size() - marker_ - 1);
  }

  void close() { close_before(p_->log.size()); }

  // An INSERT that the caller read whole, whose groups are its first name,
  // grid counts (1 where it has none), a layer and nothing else the count
  // reads: joins the open run as entity_starts, group and entity_ends would
  // have taken it, where the INSERTs of runs are not kept, a run is open
  // with room for it and no INSERT is being read. False, with nothing
  // changed, elsewhere: the caller then hands it over group by group.
  bool plain_insert(const unsigned char* name, std::size_t size, long long columns,
                    long long rows) {
    if (!drop_ || open_ < 0 || in_insert_ || size == 0) return false;
    kept_run& run = p_->runs[static_cast<std::size_t>(open_)];
    if (run.count == most_run_names) return false;
    std::uint64_t n = dxf_grid_placements(columns, rows);
    std::uint64_t hash = dxf_name_hash(name, size);
    std::size_t slot = slot_of(name, size, hash);
    std::size_t k;
    if (table_->stamps[slot] == table_->stamp) {
      k = table_->index[slot];
    } else {
      std::uint32_t text = static_cast<std::uint32_t>(p_->texts.size());
      p_->texts.insert(p_->texts.end(), name, name + size);
      k = add_name(slot, text, static_cast<std::uint32_t>(size), hash, &run);
    }
    p_->run_names[k].quantity = dxf_add_count(p_->run_names[k].quantity, n);
    run.inserts++;
    run.covered = static_cast<std::uint32_t>(p_->log.size() - marker_ - 1);
    return true;
  }

 private:
  // Ends the open run before the log entry at end.
  void close_before(std::size_t end) {
    (void)end;
    if (open_ >= 0) table_->stamp++;
    open_ = -1;
  }

  static constexpr std::uint32_t most_run_names = run_table::slots / 2;

  // Names are mostly short: two loads that overlap tell them apart for less
  // than a call of memcmp.
  static bool same_bytes(const unsigned char* a, const unsigned char* b, std::size_t n) {
    if (n < 4 || n > 8) return std::memcmp(a, b, n) == 0;
    std::uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }

  // The slot of the run's table that holds the name, or the free one where
  // it would go.
  std::size_t slot_of(const unsigned char* name, std::size_t size, std::uint64_t hash) const {
    std::size_t slot = hash & (run_table::slots - 1);
    for (;; slot = (slot + 1) & (run_table::slots - 1)) {
      if (table_->stamps[slot] != table_->stamp) return slot;
      const run_name& e = p_->run_names[table_->index[slot]];
      if (e.hash == hash && e.size == size && same_bytes(p_->texts.data() + e.text, name, size)) {
        return slot;
      }
    }
  }

  // A name new to the run, its bytes at text in the piece's texts, into the
  // free slot: its index in the piece's run_names.
  std::size_t add_name(std::size_t slot, std::uint32_t text, std::uint32_t size,
                       std::uint64_t hash, kept_run* run) {
    table_->stamps[slot] = table_->stamp;
    std::size_t k = p_->run_names.size();
    table_->index[slot] = static_cast<std::uint32_t>(k);
    p_->run_names.push_back({text, size, 0, run->inserts, hash});
    run->count++;
    return k;
  }

  piece* p_;
  int insert_;
  bool drop_;  // the INSERTs of runs are not kept
  std::size_t texts_at_ = 0;
  run_table* table_;
  long open_ = -1;
  std::size_t marker_ = 0, names_at_ = 0, insert_at_ = 0;
  bool in_insert_ = false, fits_ = false, has_name_ = false;
  std::uint32_t name_text_ = 0, name_size_ = 0;
  std::uint64_t name_hash_ = 0;
  long long columns_ = 1, rows_ = 1;
};

}  // namespace

unsigned dxf_threads(unsigned forced) {
  if (forced >= 1) return forced < dxf_most_threads ? forced : dxf_most_threads;
  unsigned cores = usable_processors();
  return cores < dxf_most_threads ? cores : dxf_most_threads;
}

namespace {

// The interest's keywords by a hash of a value's size and first and last
// bytes: the look-up that every group of code 0 needs takes one probe for
// most values, rather than a comparison with each keyword.
class keyword_index {
 public:
  explicit keyword_index(const dxf_interest* interest) : interest_(interest) {
    std::memset(slot_, -1, sizeof slot_);
    for (int k = 0; k < interest->keywords; k++) {
      unsigned h = hash(reinterpret_cast<const unsigned char*>(interest->keyword[k]),
                        interest->keyword_size[k]);
      while (slot_[h] >= 0) h = (h + 1) % slots;
      slot_[h] = static_cast<signed char>(k);
    }
  }

  int of(const unsigned char* text, std::size_t size) const {
    for (unsigned h = hash(text, size); slot_[h] >= 0; h = (h + 1) % slots) {
      int k = slot_[h];
      if (interest_->keyword_size[k] != size) continue;
      const char* word = interest_->keyword[k];
      std::size_t i = 0;
      while (i < size && static_cast<unsigned char>(word[i]) == text[i]) i++;
      if (i == size) return k;
    }
    return interest_->keywords;
  }

 private:
  static constexpr unsigned slots = 256;
  static unsigned hash(const unsigned char* text, std::size_t size) {
    if (size == 0) return 0;
    return static_cast<unsigned>((size * 37 + text[0] * 5u + text[size - 1]) % slots);
  }
  const dxf_interest* interest_;
  signed char slot_[slots];
};

// The tables are cut and looked over eight codes a step: the walk makes
// new ones for each drawing.
static_assert(dxf_code_limit % 8 == 0, "the codes fill whole words");

bool wants_only_code_zero(const dxf_wanted_codes& w) {
  if (w.others != 0 || w.wanted[0] == 0) return false;
  unsigned char first[8];
  std::memcpy(first, w.wanted, 8);
  first[0] = 0;
  std::uint64_t any;
  std::memcpy(&any, first, 8);
  for (unsigned c = 8; c < dxf_code_limit; c += 8) {
    std::uint64_t word;
    std::memcpy(&word, w.wanted + c, 8);
    any |= word;
  }
  return any == 0;
}

// Keeps in *n only the codes that w wants too (both hold 0 or 1 a code).
void and_codes(dxf_wanted_codes* n, const dxf_wanted_codes& w) {
  for (unsigned c = 0; c < dxf_code_limit; c += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, n->wanted + c, 8);
    std::memcpy(&b, w.wanted + c, 8);
    a &= b;
    std::memcpy(n->wanted + c, &a, 8);
  }
}

}  // namespace

struct dxf_group_stream::join {
  join(block_source* s, const dxf_wanted_codes* w, const dxf_interest* i, const dxf_piece_plan* p)
      : source(s), wanted(w), interest(i), plan(p), reader(new dxf_reader(s, w)),
        keywords_by_hash(i) {
    possible = p != nullptr && p->threads > 1 && p->piece_size > 0 && p->first_piece > 0;
    if (possible) make_tables();
    keyword_values = dxf_code_zero_values_of(i->keywords, i->keyword, i->keyword_size);
    narrow();
  }
  ~join() { stop_workers(); }

  void make_tables();
  const dxf_wanted_codes* table_of(int keyword, bool whole_section) const;
  bool only_code_zero(int keyword, bool whole_section) const;
  void narrow();
  void read_on_after(int keyword, std::uint64_t offset);
  std::uint64_t next_boundary(std::uint64_t offset) const;
  dxf_read read_one(dxf_group* g);
  dxf_read next(dxf_group* g);
  dxf_read replay(dxf_group* g);
  bool enter(std::uint64_t index, std::uint64_t offset, std::uint64_t line);
  dxf_read piece_ended(dxf_group* g);
  void fall_back(std::uint64_t offset, std::uint64_t line, bool after_failure);
  void leave_piece(std::uint64_t offset, std::uint64_t line);
  std::uint64_t block_of(std::uint64_t index) const {
    return plan->first_piece + index * plan->piece_size;
  }

  void start_workers();
  void stop_workers();
  static void work(void* self) { static_cast<join*>(self)->serve(); }
  void serve();
  void scan(piece* p, unsigned char* block, std::size_t block_size, std::vector<unsigned char>* tail,
            run_table* table);
  // The piece once it is read; null past the piece where the file ends.
  piece* wait_for(std::uint64_t index);
  void release(std::uint64_t index);

  block_source* source;
  const dxf_wanted_codes* wanted;
  const dxf_interest* interest;
  const dxf_piece_plan* plan;
  std::unique_ptr<dxf_reader> reader;  // the groups read in one piece
  std::unique_ptr<block_source> fallback_source;
  bool possible = false;  // the drawing may still go on in pieces
  bool in_pieces = false;
  bool binary = false, one_byte_codes = false;

  dxf_wanted_codes every;
  std::vector<dxf_wanted_codes> after, after_in_section;
  std::vector<bool> after_zero, after_in_section_zero;  // only code 0 wanted
  // Read in one piece: the walk's wanted codes, cut to what the interest
  // may want after each keyword. The walk changes its codes at each section
  // and goes back to earlier ones, so each table it has used is cut once
  // and kept (in place: the reader holds the one it reads by).
  struct narrowing {
    const dxf_wanted_codes* of;
    std::vector<dxf_wanted_codes> tables;
    std::vector<unsigned char> made;  // tables[k] has been cut
    std::vector<bool> zero;
  };
  std::vector<std::unique_ptr<narrowing>> narrowings;
  narrowing* narrowed = nullptr;
  const dxf_wanted_codes& narrowed_table(std::size_t k);
  keyword_index keywords_by_hash;
  // The keywords, which end a stretch of other entities stepped over.
  dxf_code_zero_values keyword_values = {};

  // What the join writes as it hands each group over starts a cache line of
  // its own, and what the threads share after it another: the threads read
  // the tables above at every group they step over, and a line that the
  // join writes at every group it hands over would be taken from them each
  // time (a million names took 1.3 s against 0.95 where the heap happened
  // to put the two on one line).
  alignas(64) int handed_keyword = 0;  // of the last code 0 handed over
  int reading = 0;  // read in one piece: the keyword of the last code 0 read
  std::uint64_t reading_at = 0;  // that code 0's offset
  dxf_name_ahead name_ahead = nullptr;
  void* name_ahead_context = nullptr;
  piece* current = nullptr;
  std::size_t at = 0;
  std::uint64_t base_line = 0;  // ASCII: the line of the current piece's start
  dxf_read final = dxf_read::group;
  std::string failure_text;
  std::uint64_t end_position = 0;
  std::uint64_t joined_pieces = 0;
  bool runs_wanted = false;
  std::vector<dxf_placement_run::placed> names;
  dxf_placement_run run = {};
  std::uint32_t run_covered = 0;
  bool run_dropped = false;
  std::uint64_t run_offset = 0, run_line = 0;

  alignas(64) std::vector<piece> slots;
  std::vector<std::thread> workers;
  std::mutex lock;
  std::condition_variable work_ready, piece_done;
  bool stopping = false;
  std::uint64_t next_scan = 0, released = 0, last_piece = UINT64_MAX;
};

void dxf_group_stream::join::make_tables() {
  std::memset(every.wanted, 1, sizeof every.wanted);
  every.others = 1;
  after.resize(static_cast<std::size_t>(interest->keywords) + 1);
  after_in_section.resize(after.size());
  for (std::size_t k = 0; k < after.size(); k++) {
    after[k] = interest->after[k];
    after[k].wanted[0] = 1;
    after_in_section[k] = after[k];
    for (unsigned c = 0; c < dxf_code_limit; c++) {
      if (interest->in_whole_section.wanted[c]) after_in_section[k].wanted[c] = 1;
    }
    if (interest->in_whole_section.others) after_in_section[k].others = 1;
  }
  for (std::size_t k = 0; k < after.size(); k++) {
    after_zero.push_back(wants_only_code_zero(after[k]));
    after_in_section_zero.push_back(wants_only_code_zero(after_in_section[k]));
  }
}

// The reader in one piece wants no more than the interest may want after
// the code 0 before: the groups of the entities the count does not read are
// stepped over to the next code 0 unseen.
void dxf_group_stream::join::narrow() {
  for (const auto& n : narrowings) {
    if (n->of == wanted) {
      narrowed = n.get();
      return;
    }
  }
  std::size_t kinds = static_cast<std::size_t>(interest->keywords) + 1;
  narrowings.emplace_back(new narrowing{wanted, {}, {}, {}});
  narrowed = narrowings.back().get();
  narrowed->tables.resize(kinds);
  narrowed->made.assign(kinds, 0);
  narrowed->zero.assign(kinds, false);
}

// The table after keyword k, cut the first time it is asked for: a drawing
// meets few of the keywords.
const dxf_wanted_codes& dxf_group_stream::join::narrowed_table(std::size_t k) {
  dxf_wanted_codes& n = narrowed->tables[k];
  if (narrowed->made[k]) return n;
  narrowed->made[k] = 1;
  n = *wanted;
  // Within the section that the interest wants whole, the walk's codes hold.
  if (wanted == interest->whole_section_wanted || interest->every_group[k]) return n;
  // Both tables hold 0 or 1 for each code but 0, which stays as the walk's.
  unsigned char code_zero = n.wanted[0];
  and_codes(&n, interest->after[k]);
  n.wanted[0] = code_zero;
  if (interest->after[k].others == 0) n.others = 0;
  narrowed->zero[k] = wants_only_code_zero(n);
  return n;
}

// Entities of no keyword in a row are as the first of them to a count (see
// scan): after one, the others are stepped over up to the next keyword, or
// up to where the join may look for a piece.
void dxf_group_stream::join::read_on_after(int keyword, std::uint64_t offset) {
  reading = keyword;
  reading_at = offset;
  std::size_t k = static_cast<std::size_t>(keyword);
  const dxf_wanted_codes& table = narrowed_table(k);
  reader->set_wanted(&table, narrowed->zero[k]);
  if (keyword == interest->keywords && narrowed->zero[k]) {
    reader->pass_over_code_zero(&keyword_values, next_boundary(offset));
  }
}

// The first offset past offset where the join looks at the groups read in
// one piece: where the threads start, and where each piece begins.
std::uint64_t dxf_group_stream::join::next_boundary(std::uint64_t offset) const {
  if (!possible) return UINT64_MAX;
  if (workers.empty() && offset < plan->first_piece / 2) return plan->first_piece / 2;
  if (offset < plan->first_piece) return plan->first_piece;
  return block_of((offset - plan->first_piece) / plan->piece_size + 1);
}

// The next group read in one piece.
dxf_read dxf_group_stream::join::read_one(dxf_group* g) {
  dxf_read r = reader->next(g);
  if (r != dxf_read::group || g->code != 0) return r;
  int keyword = g->held ? keywords_by_hash.of(g->text, g->size) : interest->keywords;
  handed_keyword = keyword;
  // Nothing changes after a keyword like the one before.
  if (keyword != reading || keyword == interest->keywords) read_on_after(keyword, g->offset);
  return r;
}

bool dxf_group_stream::join::only_code_zero(int keyword, bool whole_section) const {
  if (interest->every_group[keyword]) return false;
  std::size_t k = static_cast<std::size_t>(keyword);
  return whole_section ? after_in_section_zero[k] : after_zero[k];
}

const dxf_wanted_codes* dxf_group_stream::join::table_of(int keyword, bool whole_section) const {
  if (interest->every_group[keyword]) return &every;
  return whole_section ? &after_in_section[static_cast<std::size_t>(keyword)]
                       : &after[static_cast<std::size_t>(keyword)];
}

void dxf_group_stream::join::start_workers() {
  binary = reader->binary();
  one_byte_codes = reader->one_byte_codes();
  slots.resize(plan->threads * (1 + spare_pieces_each) + spare_pieces);
  for (unsigned t = 0; t < plan->threads; t++) {
    std::thread worker = start_quiet_thread(&join::work, this);
    if (!worker.joinable()) break;
    workers.push_back(std::move(worker));
  }
  if (workers.empty()) possible = false;
}

void dxf_group_stream::join::stop_workers() {
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
  }
  work_ready.notify_all();
  for (std::thread& worker : workers) worker.join();
  workers.clear();
}

void dxf_group_stream::join::serve() {
  std::vector<unsigned char> area, tail;
  unsigned char* block = nullptr;
  std::size_t block_size = static_cast<std::size_t>(plan->piece_size) + 1;
  std::unique_ptr<run_table> table;
  bool usable = true;
  try {
    // Placed for the reads of blocks, which start a byte before a piece.
    area.resize(block_size + drawing_copy_alignment);
    block = drawing_buffer_for(area.data(), block_of(0) - 1);
    tail.resize(longest_tail_read);
    table.reset(new run_table());
  } catch (const std::bad_alloc&) {
    usable = false;  // its pieces are read on in one piece
  }
  for (;;) {
    piece* p;
    {
      std::unique_lock<std::mutex> hold(lock);
      work_ready.wait(hold, [&] {
        return stopping || (next_scan < released + slots.size() && next_scan <= last_piece);
      });
      if (stopping) return;
      std::uint64_t index = next_scan++;
      p = &slots[index % slots.size()];
      p->index = index;
    }
    try {
      if (!usable) throw std::bad_alloc();
      scan(p, block, block_size, &tail, table.get());
    } catch (const std::bad_alloc&) {
      // The drawing is read on in one piece from here, where running out
      // of memory ends the run as it does for any drawing.
      p->end = piece_end::no_memory;
      p->has_start = false;
    }
    {
      std::lock_guard<std::mutex> hold(lock);
      p->done = true;
      if (p->file_ends_in_block && p->index < last_piece) last_piece = p->index;
    }
    piece_done.notify_one();  // only the join waits for pieces
  }
}

void dxf_group_stream::join::scan(piece* p, unsigned char* block, std::size_t block_size,
                                  std::vector<unsigned char>* tail, run_table* table) {
  p->log.clear();
  p->texts.clear();
  p->runs.clear();
  p->run_names.clear();
  p->has_start = false;
  p->file_ends_in_block = false;
  std::uint64_t first = block_of(p->index);
  drawing_file* f = plan->drawing;
  host_failure dropped;
  // From the byte before the block, which tells whether a line starts there.
  long n = f->host->read_at(f->host, f->handle, block, static_cast<unsigned long>(block_size),
                            first - 1, &dropped);
  if (n < 0) {
    p->end = piece_end::block_failed;
    return;
  }
  if (static_cast<std::size_t>(n) < block_size) p->file_ends_in_block = true;
  if (n <= 1) {
    p->end = piece_end::beyond;
    return;
  }
  const unsigned char* bytes = block + 1;
  const unsigned char* bytes_end = block + n;
  const unsigned char* start = binary ? binary_start(bytes, bytes_end, one_byte_codes)
                                      : ascii_start(bytes, bytes_end);
  if (start == nullptr) {
    p->end = p->file_ends_in_block ? piece_end::beyond : piece_end::next;
    p->end_offset = UINT64_MAX;
    return;
  }
  p->has_start = true;
  p->start = first + static_cast<std::uint64_t>(start - bytes);
  std::uint64_t next_block = first + plan->piece_size;
  piece_source bytes_of(f->host, f->handle, start, bytes_end,
                      first + static_cast<std::uint64_t>(bytes_end - bytes), p->file_ends_in_block,
                      tail);
  dxf_reader_start from = {binary, one_byte_codes, p->start, 1};
  dxf_reader r(&bytes_of, &every, from);
  bool in_section = false, expect_name = false, after_section_end = false;
  int keyword = interest->keywords;
  gatherer runs(p, interest->placement, interest->runs_whole, table);
  // A group of an entity, kept for the join.
  auto keep = [&](const dxf_group& g) {
    logged e = {binary ? g.where : g.where - 1, g.code, 0, 0, 0, 0};
    e.text = static_cast<std::uint32_t>(p->texts.size());
    if (g.held) {
      e.flags = held_flag;
      e.size = static_cast<std::uint32_t>(g.size);
      p->texts.insert(p->texts.end(), g.text, g.text + g.size);
    } else if (g.too_long) {
      e.flags = too_long_flag;
    }
    if (g.has_integer) {
      e.flags = static_cast<std::uint8_t>(e.flags | integer_flag);
      unsigned char v[8];
      std::memcpy(v, &g.integer, 8);
      e.text = static_cast<std::uint32_t>(p->texts.size());
      p->texts.insert(p->texts.end(), v, v + 8);
    }
    runs.group(g, e.text);
    p->log.push_back(e);
  };
  // Where the runs' INSERTs are not kept, INSERTs of the ordinary kind (the
  // bulk of a drawing of placements) are read whole from the bytes at hand
  // and join their run at once, each as its groups one by one would have
  // joined it; the first INSERT that is not, or that lies past the block, is
  // read as before from its group of code 0.
  const bool plain_runs = interest->runs_whole && interest->placement >= 0;
  constexpr int most_plain_groups = 6;
  dxf_group body[most_plain_groups];
  // The INSERTs after the first are mostly written as the one before: one
  // written exactly as the last read group by group, which had no grid
  // counts, is read by its shape (its name alone).
  dxf_reader::entity_shape shape;
  constexpr int most_alike = 64;
  dxf_reader::taken_value alike_names[most_alike];
  dxf_reader::peeked alike_after[most_alike];
  auto take_plain_inserts = [&] {
    dxf_reader::peeked past;
    int groups = r.peek_groups(false, body, most_plain_groups, &past);
    if (groups < 0) return;
    for (int i = 0; i < groups; i++) keep(body[i]);
    r.pass_peeked(past);
    runs.entity_ends();
    for (;;) {
      if (shape.taken >= 0) {
        int alike = r.peek_alike(shape, next_block, most_alike, alike_names, alike_after);
        int i = 0;
        while (i < alike && runs.plain_insert(alike_names[i].text, alike_names[i].size, 1, 1)) i++;
        if (i > 0) r.pass_peeked(alike_after[i - 1]);
        if (i < alike) return;
        if (alike > 0) continue;
      }
      shape.taken = -1;
      groups = r.peek_groups(true, body, most_plain_groups, &past, &shape);
      if (groups < 1) return;
      const dxf_group& zero = body[0];
      if (!zero.held || zero.offset >= next_block ||
          keywords_by_hash.of(zero.text, zero.size) != interest->placement) {
        return;
      }
      const unsigned char* name = nullptr;
      std::size_t name_size = 0;
      int name_group = -1;
      bool grid = false;
      long long columns = 1, rows = 1;
      for (int i = 1; i < groups; i++) {
        const dxf_group& b = body[i];
        if (b.code == 2) {
          if (name != nullptr) continue;
          if (!b.held) return;
          name = b.text;
          name_size = b.size;
          name_group = i;
        } else if (b.code == 70 || b.code == 71) {
          if (!dxf_integer_of(b, b.code == 70 ? &columns : &rows)) return;
          grid = true;
        } else if (b.code != 8) {
          return;
        }
      }
      if (name == nullptr || !runs.plain_insert(name, name_size, columns, rows)) return;
      r.pass_peeked(past);
      if (!grid && shape.groups > 0) shape.taken = shape.place[name_group];
    }
  };
  dxf_group g;
  for (;;) {
    dxf_read got = r.next(&g);
    if (got != dxf_read::group || g.code == 0) runs.entity_ends();
    if (got == dxf_read::end) {
      p->end = piece_end::file_end;
      p->end_lines = binary ? 0 : r.position() - 1;
      p->end_position = r.position();
      return;
    }
    if (got == dxf_read::unreadable) {
      p->end = piece_end::unreadable;
      p->what = r.failure_what();
      p->what_where = binary ? r.failure_where() : r.failure_where() - 1;
      return;
    }
    if (got == dxf_read::given_up) {
      p->end = piece_end::tail_failed;
      return;
    }
    logged e = {binary ? g.where : g.where - 1, g.code, 0, 0, 0, 0};
    if (g.code == 0) {
      keyword = g.held ? keywords_by_hash.of(g.text, g.size) : interest->keywords;
      if (keyword == interest->section) {
        in_section = false;
        expect_name = true;
      }
      after_section_end = keyword == interest->section_end;
      e.keyword = static_cast<std::uint8_t>(keyword);
      if (g.offset >= next_block) {
        // The piece ends at the first group of code 0 past its block.
        p->end = piece_end::next;
        p->end_offset = g.offset;
        p->end_lines = binary ? 0 : g.where - 1;
        runs.close();
        return;
      }
      runs.entity_starts(keyword, e.where, g.offset);
      // Entities of no keyword in a row, with nothing kept between them,
      // are as the first of them to a count: what it does for one (end the
      // entity before, or refuse it where no entity may stand) the next
      // ones do not change.
      bool same_as_last = keyword == interest->keywords && !p->log.empty() &&
                          p->log.back().code == 0 && p->log.back().keyword == keyword;
      if (!same_as_last) p->log.push_back(e);
      r.set_wanted(table_of(keyword, in_section), only_code_zero(keyword, in_section));
      if (keyword == interest->keywords && only_code_zero(keyword, in_section)) {
        r.pass_over_code_zero(&keyword_values, next_block);
      }
      if (keyword == interest->placement && plain_runs && !expect_name) take_plain_inserts();
      continue;
    }
    if (after_section_end && g.code == interest->variable_code && !in_section) {
      // Header variables after an ENDSEC: the header read on.
      in_section = true;
      r.set_wanted(table_of(keyword, in_section), only_code_zero(keyword, in_section));
    }
    if (expect_name && g.code != 999) {
      expect_name = false;
      std::size_t n_name = std::strlen(interest->whole_section);
      if (g.code == 2 && g.held && g.size == n_name &&
          std::memcmp(g.text, interest->whole_section, n_name) == 0) {
        in_section = true;
        r.set_wanted(table_of(keyword, in_section), only_code_zero(keyword, in_section));
      }
    }
    keep(g);
  }
}

piece* dxf_group_stream::join::wait_for(std::uint64_t index) {
  piece& p = slots[index % slots.size()];
  std::unique_lock<std::mutex> hold(lock);
  piece_done.wait(hold, [&] { return (p.done && p.index == index) || index > last_piece; });
  return p.done && p.index == index ? &p : nullptr;
}

void dxf_group_stream::join::release(std::uint64_t index) {
  {
    std::lock_guard<std::mutex> hold(lock);
    slots[index % slots.size()].done = false;
    released = index + 1;
  }
  work_ready.notify_one();  // one slot is free: one thread may go on
}

// Takes the piece at index, whose block holds offset, the group of code 0
// that the drawing read so far has reached, at line.
bool dxf_group_stream::join::enter(std::uint64_t index, std::uint64_t offset, std::uint64_t line) {
  if (wanted == interest->whole_section_wanted) return false;
  piece* found = wait_for(index);
  if (found == nullptr) return false;
  piece& p = *found;
  if (!p.has_start || p.start != offset || p.end == piece_end::block_failed ||
      p.end == piece_end::tail_failed) {
    return false;
  }
  current = &p;
  at = 0;
  base_line = line;
  in_pieces = true;
  joined_pieces++;
  return true;
}

// Reads on in one piece from a group inside the current piece, which is not
// taken again.
void dxf_group_stream::join::leave_piece(std::uint64_t offset, std::uint64_t line) {
  release(current->index);
  fall_back(offset, line, false);
}

void dxf_group_stream::join::fall_back(std::uint64_t offset, std::uint64_t line, bool after_failure) {
  in_pieces = false;
  current = nullptr;
  std::uint64_t block = offset - (offset - plan->first_piece) % plan->piece_size;
  drawing_resume_at(plan->drawing, block, after_failure);
  fallback_source.reset(new skipping_source(plan->console, plan->drawing, offset - block));
  dxf_reader_start start = {binary, one_byte_codes, offset, line};
  reader.reset(new dxf_reader(fallback_source.get(), wanted, start));
}

dxf_read dxf_group_stream::join::piece_ended(dxf_group* g) {
  piece& p = *current;
  std::uint64_t index = p.index;
  switch (p.end) {
    case piece_end::file_end:
      end_position = binary ? p.end_position : base_line + p.end_lines;
      release(index);
      stop_workers();
      return final = dxf_read::end;
    case piece_end::unreadable:
      failure_text =
          p.what + dxf_position_text(binary, binary ? p.what_where : base_line + p.what_where);
      release(index);
      stop_workers();
      return final = dxf_read::unreadable;
    default:
      break;
  }
  std::uint64_t offset = p.end_offset;
  std::uint64_t line = binary ? 0 : base_line + p.end_lines;
  release(index);
  // Blocks that no group starts in lie inside the group that ends the piece.
  std::uint64_t next = index + 1;
  piece* q;
  while ((q = wait_for(next)) != nullptr && !q->has_start && q->end != piece_end::block_failed &&
         block_of(next + 1) <= offset) {
    release(next);
    next++;
  }
  if (q != nullptr) {
    if (q->end == piece_end::block_failed && block_of(next + 1) > offset) {
      release(next);
      fall_back(offset, line, true);
      return read_one(g);
    }
    if (enter(next, offset, line)) return replay(g);
    release(next);
  }
  fall_back(offset, line, false);
  return read_one(g);
}

dxf_read dxf_group_stream::join::replay(dxf_group* g) {
  for (;;) {
    piece& p = *current;
    if (at == p.log.size()) return piece_ended(g);
    if (name_ahead != nullptr && at + names_ahead < p.log.size()) {
      const logged& a = p.log[at + names_ahead];
      if (a.code == 2 && (a.flags & held_flag) != 0) {
        name_ahead(name_ahead_context, p.texts.data() + a.text, a.size);
      }
    }
    const logged& e = p.log[at++];
    if (e.code == dxf_run_code) {
      const kept_run& kept = p.runs[e.text];
      if (kept.inserts == 0) continue;
      if (!runs_wanted) {
        if (!kept.dropped) continue;
        leave_piece(kept.offset, binary ? 0 : base_line + kept.where);
        return read_one(g);
      }
      names.clear();
      for (std::uint32_t i = kept.first; i < kept.first + kept.count; i++) {
        const run_name& n = p.run_names[i];
        names.push_back({p.texts.data() + n.text, n.size, n.quantity, n.first, n.hash});
      }
      run = {names.data(), names.size(), kept.inserts};
      run_covered = kept.covered;
      run_dropped = kept.dropped;
      run_offset = kept.offset;
      run_line = binary ? 0 : base_line + kept.where;
      g->code = dxf_run_code;
      g->where = binary ? e.where : base_line + e.where;
      g->held = g->too_long = g->has_integer = false;
      g->text = nullptr;
      g->size = 0;
      return dxf_read::group;
    }
    bool want = e.code < dxf_code_limit ? wanted->wanted[e.code] != 0 : wanted->others != 0;
    if (!want) continue;
    g->code = e.code;
    g->where = binary ? e.where : base_line + e.where;
    g->offset = 0;
    g->has_integer = false;
    g->integer = 0;
    g->too_long = (e.flags & too_long_flag) != 0;
    if (e.code == 0) {
      handed_keyword = e.keyword;
      bool keyword = e.keyword < interest->keywords;
      g->held = keyword;
      g->text = keyword ? reinterpret_cast<const unsigned char*>(interest->keyword[e.keyword])
                        : nullptr;
      g->size = keyword ? interest->keyword_size[e.keyword] : 0;
      return dxf_read::group;
    }
    g->held = (e.flags & held_flag) != 0;
    g->text = g->held ? p.texts.data() + e.text : nullptr;
    g->size = g->held ? e.size : 0;
    if ((e.flags & integer_flag) != 0) {
      g->has_integer = true;
      std::memcpy(&g->integer, p.texts.data() + e.text, 8);
    }
    return dxf_read::group;
  }
}

dxf_read dxf_group_stream::join::next(dxf_group* g) {
  if (final != dxf_read::group) return final;
  if (in_pieces) return replay(g);
  dxf_read r = read_one(g);
  if (!possible) return r;
  if (r != dxf_read::group) {
    stop_workers();
    possible = false;
    return r;
  }
  if (g->code != 0) return r;
  // The threads start once the drawing is long enough to pay for them.
  if (workers.empty() && g->offset >= plan->first_piece / 2) {
    plan->drawing->thread_allowed = false;
    start_workers();
  }
  if (!possible || workers.empty() || g->offset < plan->first_piece) return r;
  // The pieces that the drawing read in one piece has passed are dropped;
  // the piece this group starts, if it starts there, is taken.
  std::uint64_t index = (g->offset - plan->first_piece) / plan->piece_size;
  while (released < index && wait_for(released) != nullptr) release(released);
  if (released == index && enter(index, g->offset, g->where)) return replay(g);
  return r;
}

dxf_group_stream::dxf_group_stream(block_source* source, const dxf_wanted_codes* wanted,
                       const dxf_interest* interest, const dxf_piece_plan* plan)
    : join_(new join(source, wanted, interest, plan)) {}

dxf_group_stream::~dxf_group_stream() = default;

dxf_read dxf_group_stream::next(dxf_group* g) {
  return join_->next(g);
}

void dxf_group_stream::set_wanted(const dxf_wanted_codes* wanted) {
  join_->wanted = wanted;
  join_->narrow();
  join_->read_on_after(join_->reading, join_->reading_at);
}

std::string dxf_group_stream::failure() const {
  return join_->in_pieces || join_->final != dxf_read::group ? join_->failure_text
                                                              : join_->reader->failure();
}

bool dxf_group_stream::binary() const {
  return join_->reader->binary();
}

std::uint64_t dxf_group_stream::position() const {
  return join_->in_pieces ? join_->end_position : join_->reader->position();
}

void dxf_group_stream::set_runs_wanted(bool wanted) {
  join_->runs_wanted = wanted;
}

const dxf_placement_run& dxf_group_stream::run() const {
  return join_->run;
}

void dxf_group_stream::take_run() {
  join_->at += join_->run_covered;
}

void dxf_group_stream::leave_run() {
  if (join_->run_dropped) join_->leave_piece(join_->run_offset, join_->run_line);
}

void dxf_group_stream::expect_names(dxf_name_ahead ahead, void* context) {
  join_->name_ahead = ahead;
  join_->name_ahead_context = context;
}

int dxf_group_stream::keyword() const {
  return join_->handed_keyword;
}

std::uint64_t dxf_group_stream::pieces_joined() const {
  return join_->joined_pieces;
}
