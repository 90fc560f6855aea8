// The lines of a cost file, as the loader takes them.
#ifndef TARVELD_COST_LINES_H
#define TARVELD_COST_LINES_H

#include <cstddef>
#include <string>

#include "failure/prompt.h"
#include "platform/host.h"

constexpr int cost_line_max = 85;
// The longest whole line (a name of the whole-line rules) a cost file may
// hold: a longer one refuses the file, as an over-long name refuses a DXF
// drawing, so that no line can take all memory.
constexpr std::size_t cost_whole_line_max = 65536;

// A buffered text stream over a host file, as DOS text mode reads it: CR
// bytes dropped, Ctrl-Z ending the data. A failed read ends the data too.
struct cost_stream {
  const host_services* host;
  int handle;
  bool ended;
  unsigned long start;
  unsigned long end;
  unsigned long line;       // the file's line (from 1) that the next byte stands on
  unsigned long last_line;  // the line on which the last line read began
  unsigned char buffer[4096];
  // When set, every byte read from the file is added to it, so that the text
  // can be read again by other rules without opening the file again.
  std::string* kept;
  // Bytes that come before the file's own: what an earlier reading kept.
  const std::string* replay;
  std::size_t replay_at;
  // Once the replay is served, the file itself is read on (false: the data
  // ends with the replay, as the earlier reading's did).
  bool read_on;
  // A read of the file failed: the data ended there, as at the file's end.
  bool read_failed;
};

// Starts a stream at the handle's current place.
void cost_stream_open(cost_stream* s, const host_services* host, int handle);

// Starts a stream that serves replay first and then, when read_on is true,
// the handle's bytes from where they stopped.
void cost_stream_replay(cost_stream* s, const host_services* host, int handle,
                        const std::string* replay, bool read_on);

// Opens the named cost file into s. Returns false when it cannot be opened, after
// showing the failure and asking the question, whose answer changes nothing:
// there is no second attempt. The caller closes s->handle when done.
bool open_cost_file(operator_console* console, const char* name, cost_stream* s);

// Reads the next line: skips all whitespace (blanks, tabs, line ends, VT, FF),
// then takes up to 85 characters before the next line feed. Returns false when
// the data ended before any character. line holds at least 86 bytes. The
// rest of a longer line is the next line read, on the same line of the file.
bool read_cost_line(cost_stream* s, char* line);

// Reads the next line as read_cost_line does, but whole, up to
// cost_whole_line_max bytes, with its trailing blanks and tabs dropped.
// Returns 0 when the data ended before any character, -1 when the line is
// longer (the rest of it is not read).
int read_whole_cost_line(cost_stream* s, std::string* line);

// Passes over a UTF-8 byte-order mark at the start of the stream, if one is
// there. Called before the first line is read.
void skip_byte_order_mark(cost_stream* s);

// Whether the stream's next bytes are the n bytes at p, which are then read
// as they would have been (n at most the stream's buffer).
bool next_bytes_are(cost_stream* s, const void* p, std::size_t n);

#endif  // TARVELD_COST_LINES_H
