// What one input of the run fuzzer holds, and how it is laid out in bytes, so
// that the fuzzer decodes it and the seed writer encodes it alike.
//
// Every byte decodes to something: fields past the end of the input are zero,
// and each field takes whatever value its bytes give, cut to its range.
//
//   0   flags     bit 0 -O; bit 1 no argument at all; bits 2-3 the cost
//                 option (0 none, 1 -Cprices.dat, 2 -C alone, 3 -cprices.dat);
//                 bit 4 an unknown option (-X) as well; bit 5 the drawing cannot
//                 be opened; bits 6-7 the cost file (0 present, 1 missing,
//                 2 and 3 cannot be opened)
//   1   flags     bit 0 failed reads report a critical error, no error code;
//                 bits 1-2 the output format (0 no -F, 1 -Ftext, 2 -Fcsv,
//                 3 -Fjson); bit 3 the drawing is named PLAN.DXF, not
//                 PLAN.DWG; bit 4 the files are regular (the drawing is read
//                 ahead on a thread); bits 5-7 the most that one read call
//                 hands over, from short_reads (0: all it is asked for)
//   2   open_code the error code of a failed open (see error code below)
//   3   ah, al, di of the critical error (3 bytes)
//   6   read_ahead, 16-bit: the drawing's bulk read size; 0 the default
//   8   key count k, then k keys
//       fault count n (at most max_faults), then n faults of 6 bytes:
//         0  target   bit 0: 0 the drawing, 1 the cost file
//         1  from     16-bit offset of the first bad byte
//         3  length   bad bytes minus 1
//         4  times    bit 7 set: fails for good; else (times & 3) + 1 failures
//         5  code     error code (see below)
//       cost file length, 16-bit, then that many bytes of cost file
//       the drawing: every byte that is left
//
// An error code byte c names failure_cause c for c below 7 (the host's code
// for not found, too many open, access denied, bad handle, invalid drive,
// device error, range), otherwise the host code c - 7, 0 included (a failure
// that left no code).
#ifndef TARVELD_FUZZ_RUN_INPUT_H
#define TARVELD_FUZZ_RUN_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int max_faults = 8;
// The transfer limits that bits 5-7 of byte 1 choose: reads cut as a pipe
// or a slow device cuts them.
constexpr unsigned long short_reads[8] = {0, 1, 2, 3, 7, 64, 187, 1000};

enum cost_option { cost_option_none, cost_option_named, cost_option_empty, cost_option_lower };
enum cost_file_state { cost_file_present, cost_file_missing, cost_file_unopenable };

struct fault_input {
  bool on_cost_file;
  unsigned from;
  unsigned length;  // at least 1
  int times;        // -1 for good, else 1 to 4
  unsigned char code;
};

struct run_input {
  bool dump_names = false;
  bool no_arguments = false;
  cost_option cost = cost_option_none;
  bool unknown_option = false;
  bool drawing_unopenable = false;
  cost_file_state cost_state = cost_file_present;
  bool critical = false;
  unsigned format = 0;  // 0 no -F, 1 text, 2 csv, 3 json
  bool dxf_name = false;
  bool regular_files = false;
  unsigned long transfer_limit = 0;
  unsigned char open_code = 0;
  unsigned char ah = 0, al = 0, di = 0;
  unsigned read_ahead = 0;
  std::string keys;
  std::vector<fault_input> faults;
  std::string cost_file;
  std::string drawing;
};

run_input decode_run_input(const std::uint8_t* data, std::size_t size);
// The bytes that decode to in; fields out of range are cut as decoding would.
std::string encode_run_input(const run_input& in);

// The host's error code that an error code byte names.
int fuzz_error_code(unsigned char code);

#endif  // TARVELD_FUZZ_RUN_INPUT_H
