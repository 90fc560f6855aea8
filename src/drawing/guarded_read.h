// The only way the drawing is read: a failed read is shown to the operator
// and asked about.
#ifndef TARVELD_GUARDED_READ_H
#define TARVELD_GUARDED_READ_H

#include "drawing/drawing_file.h"
#include "failure/prompt.h"

enum class read_outcome {
  read,      // the bytes asked for came
  at_end,    // the end of the file made the read short or empty: no failure
  given_up,  // a read failed and the operator answered no
};

// Reads count bytes of the drawing into buffer (null: read and drop them).
// When a read fails, shows the failure as "Drawing File: reason" and asks
// "try again [Y/N]?": Y repeats the same read, N gives it up, and the next
// read starts where the given-up one began.
read_outcome guarded_read_slow(operator_console* console, drawing_file* f, void* buffer,
                               unsigned count, fetch_result first);
inline read_outcome guarded_read(operator_console* console, drawing_file* f, void* buffer,
                                 unsigned count) {
  fetch_result r = drawing_fetch(f, static_cast<unsigned char*>(buffer), count);
  if (r == fetch_result::whole) return read_outcome::read;
  return guarded_read_slow(console, f, buffer, count, r);
}

// Makes at least one byte of the drawing available (drawing_fill), asking
// about a failed read as guarded_read does. at_end: the file has ended.
read_outcome guarded_fill(operator_console* console, drawing_file* f);

#endif  // TARVELD_GUARDED_READ_H
