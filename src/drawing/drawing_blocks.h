// The open drawing as a block_source: its read-ahead handed over as it
// comes, with failed reads asked about as every read of the drawing is.
#ifndef TARVELD_DRAWING_BLOCKS_H
#define TARVELD_DRAWING_BLOCKS_H

#include "drawing/block_source.h"
#include "drawing/drawing_file.h"
#include "failure/prompt.h"

class drawing_blocks : public block_source {
 public:
  // prefix: bytes already taken from the file (its head, say), handed over
  // first; they must stay valid while the source is read.
  drawing_blocks(operator_console* console, drawing_file* f, const unsigned char* prefix = nullptr,
                 std::size_t prefix_size = 0)
      : console_(console), f_(f), prefix_(prefix), prefix_size_(prefix_size) {}
  block_status next(const unsigned char** data, std::size_t* size) override;

 private:
  operator_console* console_;
  drawing_file* f_;
  const unsigned char* prefix_;
  std::size_t prefix_size_;
};

#endif  // TARVELD_DRAWING_BLOCKS_H
