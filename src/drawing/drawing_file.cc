#include "drawing/drawing_file.h"

#include <cstdint>

#include "drawing/read_ahead_thread.h"

namespace {

static_assert(max_read_ahead >= max_record_read, "a record's own read goes into the area");

// The buffers start at a page's first byte, where bulk reads (at offsets
// that are whole multiples of their size) start in theirs.
unsigned char* first_buffer(const drawing_file* f) {
  return drawing_buffer_for(f->area.get(), 0);
}

// Only a file whose reads all end may be read by a thread that the close
// waits for.
void start_reading_ahead(drawing_file* f) {
  if (!f->thread_allowed || !f->host->is_regular_file(f->host, f->handle)) {
    f->bulk = bulk_reads::here;
    return;
  }
  if (!f->reader) f->reader.reset(new read_ahead_thread());
  unsigned char* buffers[read_ahead_buffers];
  for (int i = 0; i < read_ahead_buffers; i++) buffers[i] = first_buffer(f) + i * f->buffer_size;
  int held = static_cast<int>((f->ahead - first_buffer(f)) / f->buffer_size);
  f->bulk = f->reader->start(f->host, f->handle, buffers, f->ahead_size, held) ? bulk_reads::ahead
                                                                               : bulk_reads::here;
}

// The next bulk read of ahead_size bytes at the file's position, into
// f->ahead: what it returned.
long bulk_read(drawing_file* f) {
  if (f->bulk == bulk_reads::paused) {
    f->reader->resume();
    f->bulk = bulk_reads::ahead;
  }
  if (f->bulk == bulk_reads::ahead) {
    long n = f->reader->take(&f->ahead);
    // After the end of the file the thread has ended: no read follows.
    if (n < 0) f->bulk = bulk_reads::paused;
    if (n == 0) f->bulk = bulk_reads::here;
    return n;
  }
  host_failure dropped;
  long n = f->positioned
               ? f->host->read_at(f->host, f->handle, f->ahead, f->ahead_size, f->position,
                                  &dropped)
               : f->host->read(f->host, f->handle, f->ahead, f->ahead_size, &dropped);
  // A read that fills its buffer says that the file may go on.
  if (f->bulk == bulk_reads::here_for_now && n == static_cast<long>(f->ahead_size) &&
      ++f->whole_reads == read_alone_buffers) {
    start_reading_ahead(f);
  }
  return n;
}

// One read of count bytes at the file's position into f->ahead, its
// failure kept in *failure.
long read_here(drawing_file* f, unsigned long count, host_failure* failure) {
  return f->positioned ? f->host->read_at(f->host, f->handle, f->ahead, count, f->position, failure)
                       : f->host->read(f->host, f->handle, f->ahead, count, failure);
}

// Refills the empty buffer with at least one byte, or learns of the end of
// the file. need is what the current record still lacks. Returns 0 when the
// record's own bytes cannot be read. A bulk read that fails is nobody's
// failure yet: what it left is dropped, so that no later report shows it.
//
// any: the caller takes whatever comes (a reader of text, which cannot say
// how many bytes it needs). Its own read is then one byte, so that it fails
// only at a byte the caller would have asked for whatever the read-ahead:
// a longer read would meet a bad byte past the point where the caller
// stops. Runs of good bytes still come need at a time, in reads whose
// failure is dropped, and a failed one makes the bytes it covered come one
// by one.
bool refill(drawing_file* f, unsigned need, bool any = false) {
  f->start = f->end = 0;
  f->prefetched = 0;
  unsigned long asked = f->ahead_size;
  long n = -1;
  if (f->position >= f->bulk_resumes_at) {
    n = bulk_read(f);
    if (n < 0) f->bulk_resumes_at = f->position + f->ahead_size;
  }
  if (n < 0 && any && f->position >= f->one_by_one_until) {
    host_failure dropped;
    asked = need;
    n = read_here(f, need, &dropped);
    if (n < 0) f->one_by_one_until = f->position + need;
  }
  if (n < 0) {
    // A record's own read may be longer than a small read-ahead: the buffer
    // holds any record.
    asked = any ? 1 : need;
    n = read_here(f, asked, &f->last_failure);
    if (n < 0) return false;
  }
  if (n == 0) {
    f->at_end = true;
    return true;
  }
  if (static_cast<unsigned long>(n) > asked) n = static_cast<long>(asked);
  f->end = static_cast<unsigned long>(n);
  f->position += static_cast<unsigned long long>(n);
  return true;
}

}  // namespace

drawing_file::drawing_file() = default;
drawing_file::~drawing_file() = default;

bool drawing_open(drawing_file* f, const host_services* host, const char* name,
                  unsigned long read_ahead) {
  if (f->reader) f->reader->stop();
  f->host = host;
  int handle = host->open_read(host, name, &f->last_failure);
  if (handle < 0) return false;
  drawing_adopt(f, host, handle, read_ahead);
  return true;
}

void drawing_adopt(drawing_file* f, const host_services* host, int handle,
                   unsigned long read_ahead) {
  if (f->reader) f->reader->stop();
  f->host = host;
  f->handle = handle;
  f->ahead_size = (read_ahead == 0 || read_ahead > max_read_ahead) ? max_read_ahead : read_ahead;
  f->buffer_size = f->ahead_size > max_record_read ? f->ahead_size : max_record_read;
  // Each buffer is touched only once a read fills it: a file read on this
  // thread alone uses the first.
  unsigned long wanted = read_ahead_buffers * f->buffer_size;
  if (f->area_size < wanted) {
    f->area.reset(new unsigned char[wanted + drawing_copy_alignment]);
    f->area_size = wanted;
  }
  f->ahead = first_buffer(f);
  f->start = f->end = 0;
  f->at_end = false;
  f->position = 0;
  f->bulk_resumes_at = 0;
  f->one_by_one_until = 0;
  f->staged_count = 0;
  f->bulk = bulk_reads::here_for_now;
  f->whole_reads = 0;
  f->prefetched = 0;
  f->thread_allowed = true;
  f->positioned = false;
}

void drawing_resume_at(drawing_file* f, unsigned long long offset, bool after_failure) {
  if (f->reader) f->reader->stop();
  f->bulk = bulk_reads::here;
  f->positioned = true;
  f->ahead = first_buffer(f);
  f->start = f->end = 0;
  f->staged_count = 0;
  f->at_end = 0;
  f->prefetched = 0;
  f->position = offset;
  f->bulk_resumes_at = after_failure ? offset + f->ahead_size : 0;
  f->one_by_one_until = 0;
}

void drawing_close(drawing_file* f) {
  if (f->reader) f->reader->stop();
  f->host->close(f->host, f->handle);
  f->handle = -1;
}

fetch_result drawing_fetch_slow(drawing_file* f, unsigned char* dest, unsigned count) {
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
      return fetch_result::failed;
    }
  }
  fetch_result result = f->staged_count < count ? fetch_result::short_at_end : fetch_result::whole;
  if (dest != nullptr) std::memcpy(dest, f->staged, f->staged_count);
  f->staged_count = 0;
  return result;
}

fetch_result drawing_fill(drawing_file* f) {
  if (f->staged_count == 0 && f->start < f->end) return fetch_result::whole;
  if (f->staged_count > 0) drawing_abandon(f);
  while (f->start == f->end) {
    if (f->at_end) return fetch_result::short_at_end;
    if (!refill(f, max_record_read, true)) return fetch_result::failed;
  }
  return fetch_result::whole;
}

// A failed fetch leaves the buffer empty, and the bytes it gathered are the
// ones just before the file's position: they go back in front.
void drawing_abandon(drawing_file* f) {
  std::memcpy(f->ahead, f->staged, f->staged_count);
  f->start = 0;
  f->end = f->staged_count;
  f->staged_count = 0;
}
