// The open drawing, read forward through one large read-ahead buffer.
//
// Callers ask for one record at a time, exactly as if each were its own read
// of the file: the result is the whole record, a short one only at the end of
// the file, or a failure. Read-ahead never changes which failures are seen: a
// failed bulk read is not reported; the bytes of the current record alone are
// read again, and only a failure of that read counts. A failed read moves the
// file nowhere: the next read starts where it began, whether it repeats the
// failed one or the operator gave that up. Past a failure the file is read
// record by record for one buffer's length, then in bulk again. It never
// seeks (a seek would step over a bad sector), and once a read has met the
// end of the file no read is made again.
#ifndef TARVELD_DRAWING_FILE_H
#define TARVELD_DRAWING_FILE_H

#include <cstring>

// The largest single read that callers make: 255 bytes of trailing data.
constexpr unsigned max_record_read = 255;
constexpr unsigned long default_read_ahead = 256 * 1024;
constexpr unsigned long max_read_ahead = 1024 * 1024;

struct drawing_file {
  int handle;
  unsigned long ahead_size;
  unsigned long start;  // unread bytes are ahead[start, end)
  unsigned long end;
  int at_end;                             // a read has returned 0
  unsigned long long position;            // file offset of ahead[end]
  unsigned long long bulk_resumes_at;     // no bulk reads before this offset
  unsigned char staged[max_record_read];  // the start of the next read: what came of a failed one
  unsigned staged_count;
  unsigned char* ahead;
};

// The bulk read size (at most max_read_ahead); tests make it small to put
// buffer boundaries inside records.
extern unsigned long read_ahead_size;

// Opens the file. Returns 1, or 0 with the failure recorded by the host.
int drawing_open(drawing_file* f, const char* name);
void drawing_close(drawing_file* f);

// Gathers count bytes (at most max_record_read) and copies them to dest, or
// drops them when dest is null. Returns 1 when the read went through: fewer
// bytes only at the end of the file, and then dest keeps its bytes beyond
// those that came. Returns 0 when the read failed; dest is untouched and the
// bytes gathered so far are kept as the start of the next read, of whatever
// size: the same read again, or the next record once this one is given up.
int drawing_fetch_slow(drawing_file* f, unsigned char* dest, unsigned count);
inline int drawing_fetch(drawing_file* f, unsigned char* dest, unsigned count) {
  if (f->staged_count == 0 && f->end - f->start >= count) {
    if (dest != nullptr) std::memcpy(dest, f->ahead + f->start, count);
    f->start += count;
    return 1;
  }
  return drawing_fetch_slow(f, dest, count);
}

// 1 once every further read is known to transfer nothing.
inline int drawing_drained(const drawing_file* f) {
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

#endif  // TARVELD_DRAWING_FILE_H
