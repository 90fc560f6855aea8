// The groups of a DXF drawing, read in one piece or, for a large regular
// file, in many pieces that threads read at once and that are joined in file
// order.
//
// A piece is a block of the file: its thread reads it with positioned reads
// of its own, finds the first line (ASCII) or bytes (binary) that look like
// a group of code 0, reads the groups from there and keeps those that the
// interest (below) may want, until the first group of code 0 at or past the
// next block. That start is a guess: a value may look like a group. The join
// takes a piece only where the piece before it, read from a start known to
// be right, ended exactly at the guessed start, and where the walk is not
// inside a section whose groups the pieces keep only after its start (the
// header); elsewhere it reads on in one piece from the last known group. So
// the groups handed over, their lines and their failures are those of the
// drawing read from its first byte, whatever the cut.
//
// Pieces never ask about a failed read. The first piece in file order whose
// read failed, and that the join reaches, ends the pieces: from its block on
// the drawing is read in one piece through the drawing file, which asks
// about each failure as it does for any drawing; the pieces after it are
// dropped unread.
#ifndef TARVELD_DXF_PIECES_H
#define TARVELD_DXF_PIECES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "drawing/block_source.h"
#include "drawing/drawing_file.h"
#include "dxf/dxf_reader.h"
#include "failure/prompt.h"

// Which groups a count may want, told by the group of code 0 that they
// follow: the count fills it (dxf_count.cc), and pieces keep what it names.
struct dxf_interest {
  static constexpr int most_keywords = 24;
  // The values of code 0 that the count tells apart; keyword_of gives their
  // index, keywords for any other value.
  int keywords = 0;
  const char* keyword[most_keywords] = {};
  std::size_t keyword_size[most_keywords] = {};
  // The groups wanted after a code 0 of each keyword, [keywords] for any
  // other value; every_group: all of them, up to the next code 0.
  dxf_wanted_codes after[most_keywords + 1];
  bool every_group[most_keywords + 1] = {};
  // The keyword that opens a section, the name (code 2) of the section whose
  // groups are wanted all through it, and the codes wanted there.
  int section = 0;
  const char* whole_section = "";
  // The keyword that ends a section, and the code after it that goes on
  // with the whole section's groups (a writer's header read on).
  int section_end = 0;
  unsigned variable_code = 0;
  dxf_wanted_codes in_whole_section;
  // The walk's wanted set while it is in that section.
  const dxf_wanted_codes* whole_section_wanted = nullptr;
  // The keyword of the entities that runs gather (INSERT); -1 for none.
  int placement = -1;
  // Whether the count takes every run whole that it can: a run's INSERTs'
  // groups are then not kept (for a run it cannot take, the drawing is read
  // on from the run's first INSERT).
  bool runs_whole = false;

  // The index of the keyword that the value's bytes are, or keywords.
  int keyword_of(const unsigned char* text, std::size_t size) const {
    for (int k = 0; k < keywords; k++) {
      if (keyword_size[k] != size) continue;
      std::size_t i = 0;
      while (i < size && static_cast<unsigned char>(keyword[k][i]) == text[i]) i++;
      if (i == size) return k;
    }
    return keywords;
  }
};

// The code of a group that stands for a run of placements (below): no
// group of a file has it.
constexpr unsigned dxf_run_code = 0xFFFFFFFFu;

// INSERT entities in a row, as a piece gathers them, each with a name, a
// grid of whole numbers (70, 71) or none, and no 67: what they place, by
// name in the order first placed. The groups of those INSERTs follow the
// run's group, for a walk that does not take the run whole.
struct dxf_placement_run {
  struct placed {
    const unsigned char* raw;  // the name's bytes
    std::size_t size;
    std::uint64_t quantity;  // placements, grids multiplied out (saturating)
    std::uint64_t first;     // the INSERT of the run that placed it first, from 0
    std::uint64_t hash;      // dxf_name_hash of the name
  };
  const placed* names;
  std::size_t count;
  std::uint64_t inserts;  // INSERT entities in the run
};

// How a drawing may be read in pieces; null or one thread: in one piece.
struct dxf_piece_plan {
  operator_console* console;
  drawing_file* drawing;  // open, regular, its head taken by the source
  unsigned threads;       // the threads that read pieces
  std::uint64_t first_piece;  // the offset where pieces begin
  std::uint64_t piece_size;   // a multiple of the read-ahead where it matters
};

// Pieces begin after this many bulk reads of a drawing: below some 16 MiB
// the threads cost more than they win.
constexpr unsigned dxf_pieces_from = 32;

// The bytes of a piece for a drawing read ahead in reads of read_ahead
// bytes by threads: one read's for up to four threads, where what each
// piece costs beside its bytes (its start found, the join woken for it)
// shows; half of one for more, so that sixteen threads' buffers stay within
// a few MiB. Each piece lies within one of the reads a thread would make.
constexpr unsigned dxf_whole_read_pieces_to = 4;
constexpr std::uint64_t dxf_piece_size(unsigned long read_ahead, unsigned threads) {
  return threads > dxf_whole_read_pieces_to && read_ahead >= 2048 ? read_ahead / 2 : read_ahead;
}

// The threads a drawing is read with: the processors this program may run
// on, at most 16, or forced (1 to 16).
constexpr unsigned dxf_most_threads = 16;
unsigned dxf_threads(unsigned forced);

using dxf_name_ahead = void (*)(void* context, const unsigned char* name, std::size_t size);

// The groups of one drawing, handed over in file order.
class dxf_group_stream {
 public:
  // Reads the source (from the file's first byte) through a dxf_reader, and
  // past plan->first_piece in pieces when plan allows. Source, wanted,
  // interest and plan outlive this value.
  dxf_group_stream(block_source* source, const dxf_wanted_codes* wanted, const dxf_interest* interest,
             const dxf_piece_plan* plan);
  ~dxf_group_stream();
  dxf_group_stream(const dxf_group_stream&) = delete;
  dxf_group_stream& operator=(const dxf_group_stream&) = delete;

  // As dxf_reader's.
  dxf_read next(dxf_group* g);
  void set_wanted(const dxf_wanted_codes* wanted);
  std::string failure() const;
  bool binary() const;
  std::uint64_t position() const;

  // Whether next may hand over runs of placements (a group of dxf_run_code)
  // from now on; off at first.
  void set_runs_wanted(bool wanted);
  // After a group of dxf_run_code: the run, valid until the next call.
  const dxf_placement_run& run() const;
  // The run is taken whole: its INSERTs' groups are not handed over.
  void take_run();
  // The run is not taken: its INSERTs' groups come next.
  void leave_run();

  // After a group of code 0: the index of its value among the interest's
  // keywords (keyword_of), told as it was read.
  int keyword() const;

  // Tells ahead of each held value of code 2 (a name) that a piece logged,
  // some groups before it is handed over, so that its lookup is under way
  // by then: a hint that changes nothing that is handed over.
  void expect_names(dxf_name_ahead ahead, void* context);

  // How many pieces were joined (0: the drawing was read in one piece).
  std::uint64_t pieces_joined() const;

 private:
  struct join;
  std::unique_ptr<join> join_;
};

#endif  // TARVELD_DXF_PIECES_H
