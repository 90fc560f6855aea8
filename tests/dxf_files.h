// DXF files for the tests and the fuzzers' seeds, written from a list of
// groups, and a block source that hands a file over in blocks of chosen sizes.
#ifndef TARVELD_TESTS_DXF_FILES_H
#define TARVELD_TESTS_DXF_FILES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/block_source.h"
#include "drawing/placements.h"
#include "dxf/dxf_reader.h"

struct dxf_test_group {
  unsigned code;
  std::string value;  // as an ASCII file writes it; binary files take its typed value
};
using dxf_groups = std::vector<dxf_test_group>;

enum class dxf_test_form { ascii, ascii_crlf, binary_r12, binary };

// The file of the groups. ASCII: each code right-aligned in 3 columns, as
// R12 writes them. Binary: one-byte codes (255 before a two-byte one) in
// R12, two-byte ones later; values by the code's type (numbers parsed from
// value, binary chunks from hexadecimal).
std::string dxf_file(const dxf_groups& groups, dxf_test_form form);

// A drawing of the usual sections around the blocks and the entities: HEADER
// with $ACADVER (and $DWGCODEPAGE when given), BLOCKS, ENTITIES, EOF.
dxf_groups dxf_drawing(const std::string& acadver, const std::string& codepage,
                       const dxf_groups& blocks, const dxf_groups& entities);

// A BLOCK ... ENDBLK of the name and flags around the groups.
dxf_groups dxf_block(const std::string& name, int flags, const dxf_groups& inside);
// An INSERT of the name, columns by rows (1 by 1 writes neither), in paper
// space when paper.
dxf_groups dxf_insert(const std::string& name, int columns = 1, int rows = 1, bool paper = false);

dxf_groups operator+(dxf_groups a, const dxf_groups& b);

// Hands the bytes over in blocks of the sizes given, over and over (one
// block of everything when none are given), and gives up instead of handing
// over block number give_up_at (counting from 0), when set. Each block is a
// copy of its own, freed at the next call: a reader that keeps a block's
// bytes past it reads freed memory, which the sanitizers catch, and the
// poison written over it otherwise.
class dxf_memory_source : public block_source {
 public:
  explicit dxf_memory_source(std::string bytes, std::vector<std::size_t> sizes = {},
                             long give_up_at = -1);
  block_status next(const unsigned char** data, std::size_t* size) override;
  // The most calls of next after the end of the file.
  int calls_after_end() const { return after_end_; }

 private:
  std::string bytes_;
  std::vector<std::size_t> sizes_;
  std::unique_ptr<unsigned char[]> block_;
  std::size_t block_size_ = 0;
  long give_up_at_;
  std::size_t at_ = 0;
  long blocks_ = 0;
  int after_end_ = 0;
};

// What a count placed, as one text, so that two counts compare whole: every
// placement's block, layer, values, quantity and first event, by holder.
std::string placements_text(const drawing_placements& p);

// How a read that handed over no group ended: "end at POSITION",
// "unreadable: FAILURE" or "given up".
std::string dxf_read_end_text(const dxf_reader& reader, dxf_read r);

// How an ASCII drawing's groups are read, for comparing the reader's line
// searches: every group, picking out those kept; only those kept wanted,
// stepped to; and past the code 0s of other entities after one too.
enum class dxf_step_mode { every, step, pass };

// What a reader of the source hands over with the search and mode given:
// the groups of code 0, and of codes 2 and 70 after a code 0 of INSERT,
// each "CODE@LINE:OFFSET 'VALUE'", then how the read ended. A code 0 of none
// of INSERT, SECTION, ENDSEC, EOF, BLOCK and dxf_long_kept_name that follows
// another such and starts before until is left out (pass mode may step over
// it; *passable, when given, counts those handed over all the same).
extern const std::string dxf_long_kept_name;  // of 63 bytes
std::vector<std::string> dxf_stepped_groups(block_source* source, dxf_line_search search,
                                            dxf_step_mode how, std::uint64_t until,
                                            int* passable = nullptr);

#endif  // TARVELD_TESTS_DXF_FILES_H
