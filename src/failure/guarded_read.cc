#include "failure/guarded_read.h"

#include "failure/prompt.h"

int guarded_read_slow(drawing_file* f, void* buffer, unsigned count) {
  for (;;) {
    // Once the drawing is open its failures are named alike, whatever the file.
    report_io_failure("Drawing File");
    if (retry_flag == 0) return 0;
    if (drawing_fetch(f, static_cast<unsigned char*>(buffer), count)) return 1;
  }
}
