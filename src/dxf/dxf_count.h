// Counts the blocks placed in a DXF drawing, ASCII or binary.
//
// Read: HEADER ($ACADVER and $DWGCODEPAGE, for the names' encoding), the
// BLOCK_RECORD entries of TABLES (which anonymous block copies which named
// one), BLOCKS (BLOCK with its name in 2 and flags in 70, what it places, up
// to ENDBLK) and ENTITIES (the INSERTs of model space: an explicit 67 of 1
// is paper space). An INSERT places its block (2) columns (70) times rows
// (71) times, each at least 1; the ATTRIBs and SEQEND after it are part of
// it. Every other section, entity and group is stepped over; 999 comments
// may stand anywhere. What follows 0 EOF is not read. dxf_tally.h tells how
// the counts follow.
//
// A header variable (9) right after the HEADER's ENDSEC goes on with the
// header: dxflib 2.0 writes an ENDSEC within its HEADER and then the rest of
// the variables.
//
// Within an entity, an application group (102 {NAME to 102 }) is stepped
// over whole: its codes are the application's, not the entity's.
//
// The file is refused when the reader cannot read it on (dxf_reader.h) or
// its sections do not nest: a group outside a section, a section without a
// name, a SECTION or an EOF within a section, a file that ends within one
// or before any section, BLOCK within a block or ENDBLK outside one, an
// entity in BLOCKS outside a block, ENDSEC within a block, a BLOCK or an
// INSERT without a name, a 67, 70 or 71 that is not a number, a name longer
// than dxf_max_held_value, or a block that contains itself. A file that ends
// between sections without 0 EOF is counted as far as it goes and said to
// be cut (missing_eof). A drawing without BLOCKS or ENTITIES is read as one
// with them empty.
#ifndef TARVELD_DXF_COUNT_H
#define TARVELD_DXF_COUNT_H

#include <string>
#include <vector>

#include "drawing/block_source.h"
#include "dxf/dxf_pieces.h"
#include "drawing/placements.h"
#include "dxf/dxf_tally.h"

enum class dxf_outcome {
  counted,     // objects holds the counts
  given_up,    // the source gave a read up: nothing was counted
  unreadable,  // failure tells why; nothing was counted
};

struct dxf_count_result {
  dxf_outcome outcome = dxf_outcome::counted;
  // When counted: the blocks in the order the drawing defines them, then the
  // names placed but never defined, in the order first placed. Else empty.
  large_vector<dxf_object> objects;
  // Counted, though the file ended after an ENDSEC without 0 EOF: the
  // drawing may have been cut, and the counts may be short.
  bool missing_eof = false;
  // The pieces that were read on threads and joined (0: read in one piece).
  std::uint64_t pieces = 0;
  // When unreadable: "WHAT at line N" (ASCII) or "WHAT at byte N" (binary),
  // or "block 'NAME' contains itself".
  std::string failure;
  // When counted: what model space and each block place, with the objects
  // indexed as in objects; values by the tags asked for.
  drawing_placements placements;
};

// What the count keeps besides the blocks and their nesting.
struct dxf_count_options {
  // The attribute tags whose values split the placements (UTF-8, compared
  // with a to z folded): an INSERT's ATTRIBs, up to the entity after them
  // that is not one, and for a tag they lack the ATTDEF of its block.
  std::vector<std::string> tags;
  // Each placement's layer (8; none or empty: 0), and the LAYER entries of
  // the tables: frozen by flag 1 of 70, off by a negative 62.
  bool layers = false;
  // Whether the result keeps what model space and each block place, for
  // rules that list by layers, values or assembly; without it, placements
  // stays empty and objects holds every block at every depth.
  bool nesting = true;
};

// Reads the drawing from the source's first byte to its 0 EOF (or its end),
// in pieces on threads where plan allows (dxf_pieces.h): the result is the
// same either way. Memory running out throws std::bad_alloc, on which the
// run ends: a drawing too big to count is no unreadable one.
dxf_count_result count_dxf(block_source* source, const dxf_count_options& options = {},
                           const dxf_piece_plan* plan = nullptr);

#endif  // TARVELD_DXF_COUNT_H
