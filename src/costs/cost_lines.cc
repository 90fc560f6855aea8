#include "costs/cost_lines.h"

#include <cstring>

namespace {

constexpr int ctrl_z = 0x1A;

// Up to count bytes of the text into dst: the replay first, then the file.
// 0 at the end, -1 for a failed read, whose code is of no use to anyone.
long fill(cost_stream* s, unsigned char* dst, unsigned long count) {
  if (s->replay != nullptr && s->replay_at < s->replay->size()) {
    std::size_t left = s->replay->size() - s->replay_at;
    std::size_t n = left < count ? left : static_cast<std::size_t>(count);
    std::memcpy(dst, s->replay->data() + s->replay_at, n);
    s->replay_at += n;
    return static_cast<long>(n);
  }
  if (!s->read_on) return 0;
  host_failure dropped;
  long n = s->host->read(s->host, s->handle, dst, count, &dropped);
  if (n < 0) s->read_failed = true;
  if (n > 0 && s->kept != nullptr) s->kept->append(reinterpret_cast<char*>(dst), static_cast<std::size_t>(n));
  return n;
}

// The next byte of the text, or -1 at its end.
int peek(cost_stream* s) {
  for (;;) {
    if (s->ended) return -1;
    if (s->start == s->end) {
      // A failed read ends the table as the end of the file does.
      long n = fill(s, s->buffer, sizeof s->buffer);
      if (n <= 0) {
        s->ended = true;
        return -1;
      }
      s->start = 0;
      s->end = static_cast<unsigned long>(n);
    }
    int c = s->buffer[s->start];
    if (c == '\r') {
      s->start++;
      continue;
    }
    if (c == ctrl_z) {
      s->ended = true;
      return -1;
    }
    return c;
  }
}

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Passes over the blanks and line ends before the next line's text.
int skip_blanks(cost_stream* s) {
  int c;
  while ((c = peek(s)) >= 0 && is_blank(c)) {
    if (c == '\n') s->line++;
    s->start++;
  }
  s->last_line = s->line;
  return c;
}

}  // namespace

void cost_stream_open(cost_stream* s, const host_services* host, int handle) {
  cost_stream_replay(s, host, handle, nullptr, true);
}

void cost_stream_replay(cost_stream* s, const host_services* host, int handle,
                        const std::string* replay, bool read_on) {
  s->host = host;
  s->handle = handle;
  s->ended = false;
  s->start = s->end = 0;
  s->line = 1;
  s->last_line = 0;
  s->kept = nullptr;
  s->replay = replay;
  s->replay_at = 0;
  s->read_on = read_on;
  s->read_failed = false;
}

bool open_cost_file(operator_console* console, const char* name, cost_stream* s) {
  host_failure failure;
  int handle = console->host->open_read(console->host, name, &failure);
  if (handle < 0) {
    report_io_failure(console, name, failure);
    return false;
  }
  cost_stream_open(s, console->host, handle);
  return true;
}

bool read_cost_line(cost_stream* s, char* line) {
  int c = skip_blanks(s);
  if (c < 0) return false;
  int n = 0;
  while (n < cost_line_max && (c = peek(s)) >= 0 && c != '\n') {
    line[n++] = static_cast<char>(c);
    s->start++;
  }
  line[n] = '\0';
  return true;
}

int read_whole_cost_line(cost_stream* s, std::string* line) {
  int c = skip_blanks(s);
  if (c < 0) return 0;
  line->clear();
  while ((c = peek(s)) >= 0 && c != '\n') {
    if (line->size() == cost_whole_line_max) return -1;
    line->push_back(static_cast<char>(c));
    s->start++;
  }
  while (!line->empty() && (line->back() == ' ' || line->back() == '\t')) line->pop_back();
  return 1;
}

// Whether the stream's next bytes are the n bytes at p. They may come in
// pieces from a pipe: they are gathered first, and are read as before.
bool next_bytes_are(cost_stream* s, const void* p, std::size_t n) {
  while (!s->ended && s->end - s->start < n) {
    std::memmove(s->buffer, s->buffer + s->start, s->end - s->start);
    s->end -= s->start;
    s->start = 0;
    long got = fill(s, s->buffer + s->end, sizeof s->buffer - s->end);
    if (got <= 0) {
      s->ended = s->end == 0;
      break;
    }
    s->end += static_cast<unsigned long>(got);
  }
  return s->end - s->start >= n && std::memcmp(s->buffer + s->start, p, n) == 0;
}

void skip_byte_order_mark(cost_stream* s) {
  static const unsigned char mark[] = {0xEF, 0xBB, 0xBF};
  if (next_bytes_are(s, mark, sizeof mark)) s->start += sizeof mark;
}
