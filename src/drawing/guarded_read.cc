/*
 * Turns each failed fetch or fill into a question to the operator, looping until bytes come, the
 * file ends or the answer is no.
 */
#include "drawing/guarded_read.h"

read_outcome guarded_fill(operator_console* console, drawing_file* f) {
  for (;;) {
    fetch_result r = drawing_fill(f);
    if (r == fetch_result::whole) return read_outcome::read;
    if (r == fetch_result::short_at_end) return read_outcome::at_end;
    if (!report_io_failure(console, "Drawing File", f->last_failure)) return read_outcome::given_up;
  }
}

read_outcome guarded_read_slow(operator_console* console, drawing_file* f, void* buffer,
                               unsigned count, fetch_result first) {
  // The caller's fetch has already run, so its result is judged before any new one is made.
  fetch_result r = first;
  for (;;) {
    if (r == fetch_result::whole) return read_outcome::read;
    if (r == fetch_result::short_at_end) return read_outcome::at_end;
    // Once the drawing is open its failures are named alike, whatever the file.
    if (!report_io_failure(console, "Drawing File", f->last_failure)) {
      // Bytes already taken from the buffer must be offered again: if 6..17 fails after 6..12
      // came, the next read starts at 6.
      drawing_abandon(f);
      return read_outcome::given_up;
    }
    r = drawing_fetch(f, static_cast<unsigned char*>(buffer), count);
  }
}
