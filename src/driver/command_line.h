// The command line: TARVELD <filename.DWG> [-Options].
#ifndef TARVELD_COMMAND_LINE_H
#define TARVELD_COMMAND_LINE_H

// Writes the usage screen to standard output.
void print_usage();

// Visits the arguments after the drawing's from the last back to the first:
// -Cname sets cost_file_name (so the leftmost -C counts), -O sets
// dump_names_only, an argument without "-" is passed over, and any other
// option writes "\n\rInvalid argument" to the console, once per argument.
// Only the second character of an option chooses it.
void read_options(int argc, char** argv);

#endif  // TARVELD_COMMAND_LINE_H
