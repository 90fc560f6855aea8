// A host for the tests: files in memory that fail where a test says, keys
// from a script, console and terminal text kept for inspection.
#ifndef TARVELD_FAKE_HOST_H
#define TARVELD_FAKE_HOST_H

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/win32_failure.h"

// A read that touches bytes [from, to) of the named file fails with code,
// times times (then heals); times -1 fails for good.
struct read_fault {
  std::string name;
  unsigned long long from, to;
  int times;
  int code;
};

// A device failure that the failing read reports instead of an error code, as
// a Win32 layer does: the three DOS values, and the code left at 0.
struct fake_critical {
  bool active = false;
  unsigned char ah = 0, al = 0, di = 0;
  // Or: the codes of open failures and read faults are Win32 system codes,
  // handed back as the Win32 layer hands them back (win32_failure), each at
  // the place of the file's name.
  bool win32_codes = false;
  failure_place current_directory = {2, false};  // C:
};

// A read call that the fake failed: the bytes it would have transferred, the
// count it asked for, and whether it came from another thread than the one
// that made (or last reset) the fake.
struct failed_read {
  unsigned long long from, to;
  unsigned long count;
  bool elsewhere;
};

struct fake_host_state {
  std::map<std::string, std::string> files;
  std::map<std::string, int> open_failures;  // name -> error code, for every attempt
  std::vector<read_fault> faults;
  fake_critical critical;
  // Fails read calls by their number, whatever they read: call fail_read_call
  // (1 is the first read call of the run) and the calls after it, until
  // fail_read_times failures are made (-1: for good), with fail_read_code.
  // Like a bad spot, it never fails a read at the end of the file.
  unsigned long fail_read_call = 0;
  int fail_read_times = 1;
  int fail_read_code = 0;
  std::vector<failed_read> failed_reads;
  // Like a pipe, every read hands over at most this many bytes (0: all that
  // was asked for, up to the end of the file): a short read that is not the
  // end. The count asked for is recorded as asked.
  unsigned long max_transfer = 0;
  std::string keys;  // what the keyboard gives, one byte a key; then end of input
  size_t next_key = 0;
  // Once this many keys are taken (0: never), every fault heals: the
  // operator has put in a good disk before answering.
  size_t heal_after_keys = 0;
  std::string console;
  std::string errors;  // standard error
  std::string echoed;
  std::vector<unsigned long> read_sizes;  // every read call's count, in order
  // Whether the fake's files count as regular files (is_regular_file): off,
  // so that the drawing is read on the walk's thread alone and the read
  // calls come in the order that the tests number them by. On, the reader
  // reads ahead on a thread of its own, and every service takes one lock.
  bool regular_files = false;
  int open_handles = 0;
  int opens = 0;
  int reads_failed = 0;
  int positioned_reads = 0;  // read_at calls, which DXF pieces make
  bool binary_output = false;  // the run asked for standard output as bytes
  int standard_input_taken = 0;     // take_standard_input calls (its file is "-")
  bool terminal_output = false;     // standard output reaches a terminal
  int temporary_file_code = 28;     // why no temporary file can be made (ENOSPC)
  int reads_of_closed_handles = 0;  // a read left running past a close
  int reads_on_other_threads = 0;   // made elsewhere than where the fake was made or reset
};

// A fake host that a test (or a fixture) owns: its files, faults and keys
// are the fields it inherits, and its services find them through their
// context. A test reads and changes them only while no read of the drawing
// is under way on another thread: before the drawing is opened, or once it
// is closed. Any number of fakes may live side by side.
class fake_host : public fake_host_state {
 public:
  fake_host();
  fake_host(const fake_host&) = delete;
  fake_host& operator=(const fake_host&) = delete;
  // The services, acting on this fake; valid while it lives.
  const host_services* services() const { return &services_; }
  // Gives the fake a fresh state: no files, faults, keys or open handles,
  // and the calling thread as the one whose reads are not "elsewhere".
  void reset();
 private:
  friend struct fake_services;
  struct open_file {
    std::string name;
    unsigned long long position;
    bool open;
  };
  std::vector<open_file> handles;
  // Held by every service: with regular_files on, the drawing's reads come
  // from a thread of their own.
  std::mutex lock;
  std::thread::id owner;
  // The platform's reason texts, for the error codes that the fake hands back.
  real_host platform;
  host_services services_;
};

// The reason text of the real platform for a non-zero error code, which the
// fake's services give too ("Input/output error" for EIO on POSIX).
std::string platform_reason(int code);

// Standard output into a temporary file, read back with take().
class output_capture {
 public:
  output_capture();
  ~output_capture();
  std::FILE* file() const { return static_cast<std::FILE*>(file_); }
  // Everything written so far.
  std::string take();
  // What was written since the last take_new.
  std::string take_new();

 private:
  void* file_;
  std::string path_;
  size_t taken_ = 0;
};

#endif  // TARVELD_FAKE_HOST_H
