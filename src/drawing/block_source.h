// The bytes of an open drawing, handed over a block at a time, for readers
// that scan text rather than take fixed records.
#ifndef TARVELD_BLOCK_SOURCE_H
#define TARVELD_BLOCK_SOURCE_H

#include <cstddef>

enum class block_status {
  bytes,     // at least one byte was handed over
  end,       // the end of the file: no byte will come
  given_up,  // a read failed and the operator gave it up
};

class block_source {
 public:
  virtual ~block_source() = default;
  // Hands over the bytes that follow the last block: [*data, *data + *size),
  // valid until the next call. A failing read has already been shown to the
  // operator and asked about when given_up comes back.
  virtual block_status next(const unsigned char** data, std::size_t* size) = 0;
};

#endif  // TARVELD_BLOCK_SOURCE_H
