// The command line: TARVELD <filename.DWG> [-Options].
#ifndef TARVELD_COMMAND_LINE_H
#define TARVELD_COMMAND_LINE_H

#include <cstdio>

#include "drawing/placements.h"
#include "platform/host.h"
#include "report/output_formats.h"

// What the options of the command line set.
struct run_options {
  // -O: write the object names as a starter cost file instead of a list.
  bool dump_names_only = false;
  // The cost file to load; the default unless -C names another.
  const char* cost_file_name = nullptr;
  // The argument of the -C that counts (its index in argv); 0 for none.
  int cost_option = 0;
  // -F: the format (nullptr for a name no format has), and its name as
  // given, for the message about an unknown one.
  const output_format* format = text_output_format();
  const char* format_name = "text";
  // -S: a bill that the account says something about ends with status 7.
  bool strict = false;
  // -Atag[,tag...], -Lpattern[,pattern...], -V and -Nmode: what a DXF bill
  // carries. The mode's name as given, and whether it is one of the modes.
  cad_rules cad;
  const char* mode_name = "all";
  bool mode_known = true;
};

// Writes the usage screen to out.
void print_usage(std::FILE* out);

// Visits the arguments after the drawing's from the last back to the first:
// -Cname sets the cost file's name (so the leftmost -C counts), -Fformat the
// format in the same way (a name of the output format table, in any case;
// anything else leaves format nullptr), -O sets dump_names_only, -S strict,
// -A the tags and -L the layer patterns (comma-separated, the leftmost
// counts, empty entries dropped), -V visible layers only, -N the assembly
// mode (all, top, parts or kits, in any case; the leftmost counts, anything
// else is not mode_known), an argument without "-"
// is passed over (and so is the drawing "-", standard input), and any other
// option writes "\n\rInvalid argument" to the host's console, once per
// argument. Only the second character of an option chooses it.
run_options read_options(int argc, char** argv, const host_services* host);

#endif  // TARVELD_COMMAND_LINE_H
