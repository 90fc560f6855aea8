#include "drawing/drawing_blocks.h"

#include "drawing/guarded_read.h"

block_status drawing_blocks::next(const unsigned char** data, std::size_t* size) {
  if (prefix_size_ > 0) {
    *data = prefix_;
    *size = prefix_size_;
    prefix_size_ = 0;
    return block_status::bytes;
  }
  switch (guarded_fill(console_, f_)) {
    case read_outcome::at_end:
      return block_status::end;
    case read_outcome::given_up:
      return block_status::given_up;
    case read_outcome::read:
      break;
  }
  // The whole buffer goes at once: the caller is done with it by its next call.
  unsigned long available = drawing_available(f_);
  *data = drawing_buffered(f_);
  *size = available;
  drawing_consume(f_, available);
  return block_status::bytes;
}
