// The run sequence: command line, cost table, drawing scan, report.
#ifndef TARVELD_RUN_H
#define TARVELD_RUN_H

// What a run's exit status tells a script.
enum exit_status {
  exit_completed = 0,         // the list (or the name dump) is complete
  exit_usage = 1,             // no drawing was named: the usage screen
  exit_cost_file = 2,         // the cost file could not be opened
  exit_drawing_given_up = 3,  // the drawing's open or header was given up: no list
  exit_reads_given_up = 4,    // the list was written, but a read within it was given up
  exit_output_failed = 5,     // standard output could not be written
};

// Opens the drawing (again for as long as a failed open is answered Y),
// reads its header, writes the "Drawing:" line, runs the walks, closes the
// file and writes the report. Returns the exit status the scan earned.
exit_status scan_drawing(const char* name);

// The whole run, as main has it: returns the exit status.
int tarveld_run(int argc, char** argv);

#endif  // TARVELD_RUN_H
