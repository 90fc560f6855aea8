// The services of the host system that the program uses, behind one table of
// functions. The core never makes a system call itself: it goes through the
// table that the run was given, which the real layer of each platform fills
// (host_posix.cc, host_win32.cc) and which tests replace with a double that
// can fail any call.
#ifndef TARVELD_HOST_H
#define TARVELD_HOST_H

#include <cstdio>
#include <string>

// What a failed call left behind, taken at the moment it failed, before any
// other call could overwrite it. The caller keeps it beside the file that
// failed.
struct host_failure {
  // The host's own error code; 0 when the call left none.
  int code = 0;
  // A device-level failure (a drive not ready, a write-protected disk), told
  // in the three values of the DOS critical-error interface: AH (bit 7: not
  // a disk; bit 0: writing), AL (the drive in its low four bits) and the low
  // byte of DI (the failure's code). Such a failure leaves code at 0.
  bool device = false;
  unsigned char ah = 0, al = 0, di_low = 0;
};

// read_key's value for an extended key (a cursor or function key): this bit
// with the key's code of the PC keyboard (72 for up, 59 for F1, ...).
constexpr int extended_key = 0x100;

// Every service receives the table it was called through, and finds the
// state it acts on through its context, as the methods of SQLite's VFS find
// theirs through pAppData: two hosts (a real one, a test's fake) never share
// state, and none of them is a program-wide object.
struct host_services {
  // The state of the host that filled the table; null for one that keeps none.
  void* context;
  // Opens a file read-only, bytes as stored. Returns a handle (0 or more), or
  // -1 with *failure filled. A directory is refused, so that it is never read
  // as an empty file.
  int (*open_read)(const host_services* host, const char* name, host_failure* failure);
  // Reads up to count bytes, waiting only until some have come. Returns the
  // number transferred, which may be below count anywhere in the file (a
  // pipe gives what its writer has sent so far); 0 only at the end of the
  // file; -1 with *failure filled, with nothing transferred.
  long (*read)(const host_services* host, int handle, void* buffer, unsigned long count,
               host_failure* failure);
  // Reads up to count bytes at offset, for a handle that is_regular_file
  // says is one, without moving the file's position: several threads may
  // read one handle at once. Returns as read does (fewer than count only at
  // the end of the file).
  long (*read_at)(const host_services* host, int handle, void* buffer, unsigned long count,
                  unsigned long long offset, host_failure* failure);
  // Releases the handle; its result is of no use to anyone.
  void (*close)(const host_services* host, int handle);
  // Waits for one key, without echo and without Enter. Returns the byte
  // (0 to 255), extended_key | code for an extended key, or -1 when no key
  // can ever come (end of input, a read error).
  int (*read_key)(const host_services* host);
  // Writes text where the operator sees it but standard output does not
  // carry it: the controlling terminal, or standard error without one.
  void (*write_console)(const host_services* host, const char* text);
  // Writes text to standard error: the account of a bill, and what a run
  // says about itself where a script reads it.
  void (*write_error)(const host_services* host, const char* text);
  // Writes a prompt text to the operator's terminal as well, when standard
  // output does not reach one; does nothing otherwise.
  void (*echo_prompt)(const host_services* host, const char* text);
  // Makes the stream carry its bytes as they are: no line feed becomes CR LF
  // (Windows text streams do that). Nothing to do where streams never do.
  void (*binary_output)(const host_services* host, std::FILE* stream);
  // True when every read of the handle ends by itself, as a regular file's
  // does, so that a read may be made on another thread while the caller goes
  // on and be waited for before the handle is closed. False for a pipe, a
  // FIFO, a terminal or a socket, whose read may wait for a writer without
  // end, and whenever it cannot tell.
  bool (*is_regular_file)(const host_services* host, int handle);
  // Hands standard input over as an open file, a handle to read and close
  // as open_read's, for a drawing named "-". From then on the operator's
  // keys come from the terminal (the controlling terminal; on Windows the
  // console), and where there is none read_key finds the end of input.
  // Returns -1 with *failure filled when standard input is no file to read
  // (a directory, a handle that is not there).
  int (*take_standard_input)(const host_services* host, host_failure* failure);
  // Makes a new, empty file that only this user may read, in the system's
  // folder for temporary files, and sets *path to its name. Returns false
  // with *failure filled when it cannot be made.
  bool (*make_temporary_file)(const host_services* host, std::string* path, host_failure* failure);
  // Removes the named file; its result is of no use to anyone.
  void (*remove_file)(const host_services* host, const char* path);
  // Whether the stream reaches a terminal (on Windows: a console).
  bool (*is_terminal)(const host_services* host, std::FILE* stream);
  // The reason text for a non-zero error code: the classic runtime texts for
  // the causes that DOS users know ("No such file or directory", "Permission
  // denied", ...), otherwise the host's own text. Never null, never empty;
  // valid until the next call of this service on the same host.
  const char* (*error_reason)(const host_services* host, int code);
};

// What the real services of this platform keep between calls (on Windows:
// the open files, the buffers that names and messages are converted in, the
// console); defined by each platform's layer.
struct real_host_state;

// The real services of this platform, with their state: one value that the
// entry point makes and owns for the whole run.
class real_host {
 public:
  real_host();
  ~real_host();
  real_host(const real_host&) = delete;
  real_host& operator=(const real_host&) = delete;
  // The services, acting on this host's state; valid while the host lives.
  const host_services* services() const { return &services_; }

 private:
  real_host_state* state_;
  host_services services_;
};

// The text used when a failure left neither an error code nor a device failure.
extern const char general_failure_reason[];

// Arranges for the terminal to be put back as it was if a signal ends the
// program while a key is awaited (any signal whose default action ends it;
// the program then still ends by that signal, and a signal that the caller
// ignores stays ignored), and keeps a closed standard input, output or error
// from being taken by a file the program opens. Called once at start-up,
// before anything else.
void prepare_host();

#endif  // TARVELD_HOST_H
