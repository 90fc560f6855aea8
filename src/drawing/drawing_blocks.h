// The open drawing as a block_source: its read-ahead handed over as it
// comes, with failed reads asked about as every read of the drawing is.
#ifndef TARVELD_DRAWING_BLOCKS_H
#define TARVELD_DRAWING_BLOCKS_H

#include "drawing/block_source.h"
#include "drawing/drawing_file.h"
#include "failure/prompt.h"

class drawing_blocks : public block_source {
 public:
  drawing_blocks(operator_console* console, drawing_file* f) : console_(console), f_(f) {}
  block_status next(const unsigned char** data, std::size_t* size) override;

 private:
  operator_console* console_;
  drawing_file* f_;
};

#endif  // TARVELD_DRAWING_BLOCKS_H
