#include "drawing/drawing_file.h"

#include "failure/critical.h"
#include "platform/host.h"

namespace {

// One drawing is open at a time; its buffer is a fixed table.
unsigned char read_ahead_area[max_read_ahead];

// A bulk read that failed is nobody's failure yet: it must leave no trace in
// what a later failure report shows.
long quiet_bulk_read(drawing_file* f) {
  int saved_code = io_error_code;
  critical_error_state_t saved_critical = critical_error_state;
  long n = host->read(f->handle, f->ahead, f->ahead_size);
  if (n < 0) {
    io_error_code = saved_code;
    critical_error_state = saved_critical;
  }
  return n;
}

// Refills the empty buffer with at least one byte, or learns of the end of
// the file. need is what the current record still lacks. Returns 0 when the
// record's own bytes cannot be read.
int refill(drawing_file* f, unsigned need) {
  f->start = f->end = 0;
  long n = -1;
  unsigned long asked = f->ahead_size;
  if (f->position >= f->bulk_resumes_at) {
    n = quiet_bulk_read(f);
    if (n < 0) f->bulk_resumes_at = f->position + f->ahead_size;
  }
  if (n < 0) {
    // The record's own read may ask for more than a bulk read does: the area
    // holds max_read_ahead bytes, more than any record, and every byte that
    // came must be kept, or the file and the buffer part ways.
    asked = need;
    n = host->read(f->handle, f->ahead, need);
    if (n < 0) return 0;
  }
  if (n == 0) {
    f->at_end = 1;
    return 1;
  }
  if (static_cast<unsigned long>(n) > asked) n = static_cast<long>(asked);
  f->end = static_cast<unsigned long>(n);
  f->position += static_cast<unsigned long long>(n);
  return 1;
}

}  // namespace

unsigned long read_ahead_size = default_read_ahead;

int drawing_open(drawing_file* f, const char* name) {
  unsigned long read_ahead = read_ahead_size;
  int handle = host->open_read(name);
  if (handle < 0) return 0;
  f->handle = handle;
  f->ahead = read_ahead_area;
  f->ahead_size = (read_ahead == 0 || read_ahead > max_read_ahead) ? max_read_ahead : read_ahead;
  f->start = f->end = 0;
  f->at_end = 0;
  f->position = 0;
  f->bulk_resumes_at = 0;
  f->staged_count = 0;
  return 1;
}

void drawing_close(drawing_file* f) {
  host->close(f->handle);
}

int drawing_fetch_slow(drawing_file* f, unsigned char* dest, unsigned count) {
  if (count > max_record_read) count = max_record_read;
  while (f->staged_count < count) {
    unsigned long buffered = f->end - f->start;
    if (buffered > 0) {
      unsigned long take = count - f->staged_count;
      if (take > buffered) take = buffered;
      std::memcpy(f->staged + f->staged_count, f->ahead + f->start, take);
      f->start += take;
      f->staged_count += static_cast<unsigned>(take);
    } else if (f->at_end) {
      break;
    } else if (!refill(f, count - f->staged_count)) {
      return 0;
    }
  }
  // A failed read can have gathered more than this one asks for.
  unsigned taken = f->staged_count < count ? f->staged_count : count;
  if (dest != nullptr) std::memcpy(dest, f->staged, taken);
  f->staged_count -= taken;
  std::memmove(f->staged, f->staged + taken, f->staged_count);
  return 1;
}
