// The run sequence: command line, cost table, drawing scan, report.
#ifndef TARVELD_RUN_H
#define TARVELD_RUN_H

#include <cstdio>

#include "costs/cost_book.h"
#include "drawing/drawing_file.h"
#include "drawing/drawing_format.h"
#include "driver/command_line.h"
#include "driver/drawing_formats.h"
#include "driver/standard_input.h"
#include "failure/prompt.h"
#include "platform/host.h"
#include "report/bill.h"

// What a run's exit status tells a script.
enum exit_status {
  exit_completed = 0,         // the list (or the name dump) is complete
  exit_usage = 1,             // no drawing was named (the usage screen), or an unknown format
  exit_cost_file = 2,         // the cost file could not be opened
  exit_drawing_given_up = 3,  // the drawing's open or header (DXF: any read) was given up: no list
  exit_reads_given_up = 4,    // the list was written, but a read within it was given up
  exit_output_failed = 5,     // standard output could not be written
  exit_unreadable_dxf = 6,    // a DXF drawing that cannot be read as one: no list
  exit_not_all_priced = 7,    // -S: the bill was written, and the account said something
  exit_out_of_memory = 8,     // memory ran out: the file being read is named, nothing follows
};

// What a run is given by whoever starts it: the host's services, standard
// output, and the drawing's bulk read size (tests make it small).
struct run_environment {
  const host_services* host;
  std::FILE* out;
  unsigned long read_ahead = default_read_ahead;
  // The threads that may read a large DXF drawing in pieces: 0 for one a
  // processor; tests force 1 to 16 (TARVELD_DXF_THREADS in main).
  unsigned dxf_threads = 0;
};

// The bill being counted: everything one run holds, from the command line to
// the list. Made once by tarveld_run and passed down; nothing of a run
// outlives it.
struct bill_run {
  explicit bill_run(const run_environment& env);

  run_environment env;
  run_options options;
  operator_console console;
  // The cost file, read once by the rules of the drawing's format.
  cost_book costs;
  format_tables tables;
  drawing_file drawing;
  // The drawing "-", taken from standard input at the start.
  standard_input_drawing standard_input;
  // A file shorter than its head reads as zero bytes beyond its end (for a
  // legacy drawing: an empty title and no records).
  unsigned char drawing_head[drawing_head_size] = {};
  // The file whose reading takes the memory: the cost file while it is
  // read, the drawing otherwise. Named when memory runs out.
  const char* reading = nullptr;
};

// Opens the drawing (again for as long as a failed open is answered Y),
// reads its head, counts it by the format that claims it, closes the file,
// and hands the counted drawing to the shared tail, which prices it, writes
// the bill (or, with -O, has had the names written) and says the account on
// standard error. Returns the exit status the drawing earned.
exit_status scan_drawing(bill_run* run, const char* name);

// The whole run, as main has it, in run (freshly made): returns the exit
// status, and leaves what was counted in run.
int tarveld_run(bill_run* run, int argc, char** argv);
// The same in a run of its own.
int tarveld_run(int argc, char** argv, const run_environment& env);

// The thread count that the environment variable TARVELD_DXF_THREADS forces
// (1 to 16), for tests and measurements; 0 when it forces none.
unsigned forced_dxf_threads();

#endif  // TARVELD_RUN_H
