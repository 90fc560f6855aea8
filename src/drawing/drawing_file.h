// The open drawing, read forward through one large read-ahead buffer.
//
// Callers ask for one record at a time, exactly as if each were its own read
// of the file: the result is the whole record, a short one only at the end of
// the file, or a failure. Read-ahead never changes which failures are seen: a
// failed bulk read is not reported; the bytes of the current record alone are
// read again, and only a failure of that read counts. Past a failure the file
// is read record by record for one buffer's length, then in bulk again. It
// never seeks (a seek would step over a bad sector), and once a read has met
// the end of the file no read is made again. A read that fails transfers
// nothing, so a read given up leaves the file where that read began: the
// next one starts with the same bytes, whatever of them was buffered.
//
// Past its first read_alone_buffers bulk reads, a regular file is read ahead
// on a thread of its own (read_ahead_thread.h), which makes the same bulk
// reads in the same order, only sooner: its failures are dropped like any
// bulk read's, it stops at the first one, and the record's own reads that
// follow are made here. Any other file (a pipe, a FIFO) is read on the
// caller's thread alone, so that no read is left waiting for a writer when
// the file is closed.
#ifndef TARVELD_DRAWING_FILE_H
#define TARVELD_DRAWING_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/host.h"

// The largest single read that callers make: 255 bytes of trailing data.
constexpr unsigned max_record_read = 255;
constexpr unsigned long default_read_ahead = 512 * 1024;
constexpr unsigned long max_read_ahead = 1024 * 1024;
// Whole bulk reads made on the caller's thread before a thread reads ahead:
// the thread costs about a millisecond (its start, the first use of its
// buffers, the wake-ups), which reading beside the walk wins back only over
// some 16 MiB, the first 32 reads of the default read-ahead.
constexpr unsigned read_alone_buffers = 32;

class read_ahead_thread;

// Where the bulk reads of a drawing are made.
enum class bulk_reads {
  here_for_now,  // on the caller's thread, for the first read_alone_buffers
  here,          // on the caller's thread for good: not a regular file
  ahead,         // by the thread, ahead of the walk
  paused,        // the thread's last read failed; it resumes with bulk reads
};

struct drawing_file {
  drawing_file();
  ~drawing_file();  // ends the thread; the file must have been closed
  drawing_file(const drawing_file&) = delete;
  drawing_file& operator=(const drawing_file&) = delete;

  const host_services* host = nullptr;
  int handle = -1;
  // The failure of the latest open or record read that failed.
  host_failure last_failure;
  // The read-ahead area, made at the first open and kept for the next: the
  // ring of read_ahead_buffers buffers of buffer_size bytes each, from the
  // area's first page boundary on.
  std::unique_ptr<unsigned char[]> area;
  unsigned long area_size = 0;
  unsigned long buffer_size;
  unsigned long ahead_size;
  unsigned long start;  // unread bytes are ahead[start, end)
  unsigned long end;
  bool at_end;                            // a read has returned 0
  unsigned long long position;            // file offset of ahead[end]
  unsigned long long bulk_resumes_at;     // no bulk reads before this offset
  unsigned long long one_by_one_until;    // drawing_fill reads a byte a time before this
  unsigned char staged[max_record_read];  // what came of a read that then failed
  unsigned staged_count;
  unsigned whole_reads;      // bulk reads so far that filled the buffer
  unsigned char* ahead;      // the buffer the caller reads from
  unsigned long prefetched;  // ahead[0, prefetched) has been asked for
  bulk_reads bulk;
  std::unique_ptr<read_ahead_thread> reader;
  // Whether bulk reads may move to a thread of their own; a reader that
  // reads the file in pieces of its own says no.
  bool thread_allowed = true;
  // Reads are positioned (drawing_resume_at): they take the bytes at
  // position, whatever other readers of the handle do.
  bool positioned = false;
};

// Reads copy from the page cache several times faster into a buffer that
// lies at the same place in a page as the file offset it is read from than
// into one a few bytes after it (where new[] puts a large block): an area
// this much larger than a buffer holds one so placed.
constexpr std::size_t drawing_copy_alignment = 4096;
// The place in area (drawing_copy_alignment bytes longer than the buffer)
// for a buffer that reads at offset go to.
inline unsigned char* drawing_buffer_for(unsigned char* area, unsigned long long offset) {
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(area);
  std::uintptr_t want = static_cast<std::uintptr_t>(offset % drawing_copy_alignment);
  return area + (want - at % drawing_copy_alignment + drawing_copy_alignment) %
                    drawing_copy_alignment;
}

// Opens the file through host, to be read ahead in bulk reads of read_ahead
// bytes (at most max_read_ahead; 0 for the largest): tests make it small to
// put buffer boundaries inside records. Returns true, or false with the failure in
// f->last_failure. No thread runs until read_alone_buffers bulk reads have
// filled the buffer.
bool drawing_open(drawing_file* f, const host_services* host, const char* name,
                  unsigned long read_ahead = default_read_ahead);
// Goes on with the bytes at offset of a regular file, in positioned reads
// on the caller's thread, as if every byte before offset had been taken.
// after_failure: as after a failed bulk read there (the bytes are read
// record by record for one buffer's length), for a reader whose own read of
// those bytes failed.
void drawing_resume_at(drawing_file* f, unsigned long long offset, bool after_failure);
// As drawing_open, for a file that is open already (standard input): the
// drawing takes the handle over and closes it.
void drawing_adopt(drawing_file* f, const host_services* host, int handle,
                   unsigned long read_ahead = default_read_ahead);

// Ends the reading ahead, once a read under way has returned, and closes
// the file.
void drawing_close(drawing_file* f);

enum class fetch_result {
  whole,         // the bytes asked for
  short_at_end,  // fewer, or none: the file ended
  failed,        // f->last_failure tells why
};

// Gathers count bytes (at most max_record_read) and copies them to dest, or
// drops them when dest is null. At the end of the file dest keeps its bytes
// beyond those that came. When the read fails dest is untouched and the
// bytes gathered so far are kept for the next attempt at the same read.
fetch_result drawing_fetch_slow(drawing_file* f, unsigned char* dest, unsigned count);
inline fetch_result drawing_fetch(drawing_file* f, unsigned char* dest, unsigned count) {
  if (f->staged_count == 0 && f->end - f->start >= count) {
    if (dest != nullptr) std::memcpy(dest, f->ahead + f->start, count);
    f->start += count;
    return fetch_result::whole;
  }
  return drawing_fetch_slow(f, dest, count);
}

// For readers that take whatever is buffered: makes at least one byte
// available at drawing_buffered(), unless the file has ended (short_at_end)
// or the read failed (failed). After a failed bulk read only a read of one
// byte may fail: such a reader meets the first bad byte it reaches, where a
// read-ahead of one byte would meet it, whatever the read-ahead size.
fetch_result drawing_fill(drawing_file* f);

// The operator gave the failed read up: the next read starts where it
// began, with the bytes it had gathered.
void drawing_abandon(drawing_file* f);

// The offset in the file of the next byte a read takes.
inline unsigned long long drawing_offset(const drawing_file* f) {
  return f->position - (f->end - f->start) - f->staged_count;
}

// True once every further read is known to transfer nothing.
inline bool drawing_drained(const drawing_file* f) {
  return f->at_end && f->start == f->end && f->staged_count == 0;
}

// Whole records that can be taken straight from the buffer, without a copy:
// the caller reads them at buffered(), then consumes what it used.
inline unsigned long drawing_available(const drawing_file* f) {
  return f->staged_count == 0 ? f->end - f->start : 0;
}
inline const unsigned char* drawing_buffered(const drawing_file* f) {
  return f->ahead + f->start;
}
inline void drawing_consume(drawing_file* f, unsigned long n) {
  f->start += n;
}

// How far past where it stands in the buffer a walk asks for the bytes
// (drawing_prefetch): the system's copy filled the buffer, on another
// processor when the file is read ahead, and a walk that finds each record
// from the one before would otherwise wait for each cache line in turn.
constexpr unsigned long prefetch_distance = 4096;
constexpr unsigned long cache_line_size = 64;

// Asks the processor to bring the buffered bytes up to prefetch_distance
// past offset into its cache, each line once; this changes nothing that is
// read. offset counts from drawing_buffered().
inline void drawing_prefetch(drawing_file* f, unsigned long offset) {
  unsigned long until = f->start + offset + prefetch_distance;
  if (until > f->end) until = f->end;
  for (; f->prefetched < until; f->prefetched += cache_line_size) {
#if defined(__GNUC__)
    __builtin_prefetch(f->ahead + f->prefetched);
#endif
  }
}

#endif  // TARVELD_DRAWING_FILE_H
