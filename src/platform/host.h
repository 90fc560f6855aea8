// The services of the host system that the program uses, behind one table of
// functions. The core never makes a system call itself: it goes through
// `host`, which the real layer of each platform fills (host_posix.cc,
// host_win32.cc) and which tests replace with a double that can fail any call.
#ifndef TARVELD_HOST_H
#define TARVELD_HOST_H

#include <cstdio>

struct host_services {
  // Opens a file read-only, bytes as stored. Returns a handle (0 or more), or
  // -1 after recording the failure with record_io_error. A directory is
  // refused, so that it is never read as an empty file.
  int (*open_read)(const char* name);
  // Reads up to count bytes, waiting only until some have come. Returns the
  // number transferred, which may be below count anywhere in the file (a
  // pipe gives what its writer has sent so far); 0 only at the end of the
  // file; -1 after recording the failure with record_io_error, with nothing
  // transferred.
  long (*read)(int handle, void* buffer, unsigned long count);
  // Releases the handle; its result is of no use to anyone.
  void (*close)(int handle);
  // Waits for one key, without echo and without Enter. Returns the byte
  // (0 to 255; an extended key comes as 0, then its code on the next call), or
  // -1 when no key can ever come (end of input, a read error).
  int (*read_key)();
  // Writes text where the operator sees it but standard output does not
  // carry it: the controlling terminal, or standard error without one.
  void (*write_console)(const char* text);
  // Writes a prompt text to the operator's terminal as well, when standard
  // output does not reach one; does nothing otherwise.
  void (*echo_prompt)(const char* text);
};

// The services in use; the real ones of this platform unless a test swapped them.
extern const host_services* host;
const host_services* real_host();

// Standard output: the "Drawing:" line, the report, the name dump and the
// prompts. A test may point it at a file of its own.
extern std::FILE* out_stream;

// The program's last error code. 0 at program start, set by every failed open
// or read (and by a cost value out of a double's range), never reset: it keeps
// the value of the latest failure. Codes are the host's own numbers; 0 is what
// a failure that left no code of its own records.
extern int io_error_code;
void record_io_error(int code);
// Records the host's "Result too large" code.
void record_range_error();

// The reason text for a non-zero error code: the classic runtime texts for the
// causes that DOS users know ("No such file or directory", "Permission
// denied", ...), otherwise the host's own text. Never null, never empty.
const char* error_reason(int code);

// The text used when a failure left neither an error code nor a critical error.
extern const char* const general_failure_reason;

// Host error codes for the causes that tests need to name portably.
enum class failure_cause {
  not_found,
  too_many_open,
  access_denied,
  bad_handle,
  invalid_drive,
  device_error,
  range
};
int host_error_code(failure_cause cause);

// Arranges for the terminal to be put back as it was if a signal ends the
// program while a key is awaited (any signal whose default action ends it;
// the program then still ends by that signal, and a signal that the caller
// ignores stays ignored), and keeps a closed standard input, output or error
// from being taken by a file the program opens. Called once at start-up.
void prepare_host();

#endif  // TARVELD_HOST_H
