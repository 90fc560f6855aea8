// The run sequence: command line, cost table, drawing scan, report.
#ifndef TARVELD_RUN_H
#define TARVELD_RUN_H

#include <cstdio>

#include "costs/cost_table.h"
#include "costs/named_costs.h"
#include "drawing/drawing_file.h"
#include "legacy/records.h"
#include "legacy/scan.h"
#include "driver/command_line.h"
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
};

// What a run is given by whoever starts it: the host's services, standard
// output, and the drawing's bulk read size (tests make it small).
struct run_environment {
  const host_services* host;
  std::FILE* out;
  unsigned long read_ahead = default_read_ahead;
};

// The bill being counted: everything one run holds, from the command line to
// the list. Made once by tarveld_run and passed down; nothing of a run
// outlives it.
struct bill_run {
  explicit bill_run(const run_environment& env);

  run_environment env;
  run_options options;
  operator_console console;
  // The cost file, read by the rules of the drawing's format: 8-character
  // names for a legacy drawing, whole lines for a DXF one.
  cost_table_t costs = {};
  named_costs named;
  bool named_loaded = false;
  legacy_scan scan;
  drawing_file drawing;
  // A file shorter than its header reads as zero bytes beyond its end: an
  // empty title and no records.
  unsigned char drawing_header[drawing_header_size] = {};
};

// Opens the drawing (again for as long as a failed open is answered Y),
// reads its header, writes the "Drawing:" line, runs the walks, closes the
// file and writes the report. Returns the exit status the scan earned.
exit_status scan_drawing(bill_run* run, const char* name);

// Writes the bill in the format the options chose.
void write_bill(bill_run* run, const bill& b);

// The whole run, as main has it, in run (freshly made): returns the exit
// status, and leaves what was counted in run.
int tarveld_run(bill_run* run, int argc, char** argv);
// The same in a run of its own.
int tarveld_run(int argc, char** argv, const run_environment& env);

#endif  // TARVELD_RUN_H
