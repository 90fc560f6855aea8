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
// The file is refused when the reader cannot read it on (dxf_reader.h) or
// its sections do not nest: a group outside a section, a section without a
// name, a SECTION or an EOF within a section, a file that ends within one,
// before any section, or without 0 EOF before its ENTITIES section has ended
// (a file cut between sections must not pass for a drawing without them), BLOCK within a block or
// ENDBLK outside one, an entity in BLOCKS outside a block, ENDSEC within a block, a BLOCK or an
// INSERT without a name, a 67, 70 or 71 that is not a number, a name longer
// than dxf_max_held_value, or a block that contains itself. A drawing
// without BLOCKS or ENTITIES is read as one with them empty.
#ifndef TARVELD_DXF_COUNT_H
#define TARVELD_DXF_COUNT_H

#include <string>
#include <vector>

#include "drawing/block_source.h"
#include "dxf/dxf_pieces.h"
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
  std::vector<dxf_object> objects;
  // Counted, though the file ended after its last ENDSEC without 0 EOF (and
  // after its ENTITIES section).
  bool missing_eof = false;
  // When unreadable: "WHAT at line N" (ASCII) or "WHAT at byte N" (binary),
  // or "block 'NAME' contains itself".
  std::string failure;
};

// Reads the drawing from the source's first byte to its 0 EOF (or its end),
// in pieces on threads where plan allows (dxf_pieces.h): the result is the
// same either way. Never throws: memory running out is a failure too.
dxf_count_result count_dxf(block_source* source, const dxf_piece_plan* plan = nullptr);

#endif  // TARVELD_DXF_COUNT_H
