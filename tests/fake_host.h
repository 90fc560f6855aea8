// A host for the tests: files in memory that fail where a test says, keys
// from a script, console and terminal text kept for inspection.
#ifndef TARVELD_FAKE_HOST_H
#define TARVELD_FAKE_HOST_H

#include <map>
#include <string>
#include <vector>

#include "platform/win32_failure.h"

// A read that touches bytes [from, to) of the named file fails with code,
// times times (then heals); times -1 fails for good.
struct read_fault {
  std::string name;
  unsigned long long from, to;
  int times;
  int code;
};

// A critical error that the failing read reports instead of an error code, as
// a Win32 layer does: the three DOS values, and the code left at 0.
struct fake_critical {
  bool active = false;
  unsigned char ah = 0, al = 0, di = 0;
  // Or: the codes of open failures and read faults are Win32 system codes,
  // recorded as the Win32 layer records them (record_win32_failure), each at
  // the place of the file's name.
  bool win32_codes = false;
  failure_place current_directory = {2, 0};  // C:
};

// A read call that the fake failed: the bytes it would have transferred and
// the count it asked for.
struct failed_read {
  unsigned long long from, to;
  unsigned long count;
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
  // was asked for, up to the end of the file).
  unsigned long max_transfer = 0;
  std::string keys;  // what the keyboard gives, one byte a key; then end of input
  size_t next_key = 0;
  // Once this many keys are taken (0: never), every fault heals: the
  // operator has put in a good disk before answering.
  size_t heal_after_keys = 0;
  std::string console;
  std::string echoed;
  std::vector<unsigned long> read_sizes;  // every read call's count, in order
  int open_handles = 0;
  int opens = 0;
  int reads_failed = 0;
};

extern fake_host_state fake;

// Swaps the fake in (fresh state) and puts the real host back.
void install_fake_host();
void remove_fake_host();

// Zeroes every program-wide table and flag, as at program start.
void reset_program_state();

// Standard output into a temporary file, read back with take().
class output_capture {
 public:
  output_capture();
  ~output_capture();
  std::string take();

 private:
  void* file_;
  void* saved_;
  std::string path_;
};

#endif  // TARVELD_FAKE_HOST_H
