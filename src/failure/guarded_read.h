// The only way the drawing is read.
#ifndef TARVELD_GUARDED_READ_H
#define TARVELD_GUARDED_READ_H

#include "drawing/drawing_file.h"
#include "tarveld/tables.h"

// Reads count bytes of the drawing into buffer (null: read and drop them).
// Returns 1 when the read went through, also when the end of the file made it
// short or empty; retry_flag is then 1. When it fails, shows the failure as
// "Drawing File: reason" and asks "try again [Y/N]?": Y repeats the same
// read, N returns 0 with retry_flag 0.
int guarded_read_slow(drawing_file* f, void* buffer, unsigned count);
inline int guarded_read(drawing_file* f, void* buffer, unsigned count) {
  retry_flag = 1;
  if (drawing_fetch(f, static_cast<unsigned char*>(buffer), count)) return 1;
  return guarded_read_slow(f, buffer, count);
}

#endif  // TARVELD_GUARDED_READ_H
