/*
 * Answers a command line that asks about the program itself, from fixed text alone. run_command in
 * run.cc calls asked_about_program first, before it reads options, takes standard input or opens
 * the cost file, so --help works with no drawing and no prices at hand. When the answer is help or
 * version it calls the matching printer, then flushes and checks the stream, and the run ends
 * there. The help text is one literal that repeats by hand what other files decide, such as the
 * option letters and the exit_status values in run.h, so a change there has to be made here too.
 */
#include "driver/help.h"

#include <cstring>

#ifndef TARVELD_VERSION
#error "TARVELD_VERSION is set by the build, from the project's version"
#endif

namespace {

// Written for a terminal of 80 columns. The usage screen stays as the legacy
// program wrote it; this is the text a newcomer looks for.
const char help_text[] =
    "Usage: tarveld DRAWING [-Options] > LIST\n"
    "       tarveld --help | --version\n"
    "\n"
    "tarveld counts how often each object (block) of DRAWING is placed, prices\n"
    "every object from a cost file and writes a bill of materials: quantities,\n"
    "unit costs, line totals and a grand total.\n"
    "\n"
    "DRAWING is read as DXF (ASCII or binary) when its content starts as DXF does\n"
    "or its name ends in .dxf, and as a legacy binary drawing otherwise. A DRAWING\n"
    "of - is standard input (a pipe or a redirected file); the keys that answer\n"
    "questions then come from the terminal, and where there is none every\n"
    "question is answered N. A drawing whose name starts with - is given as\n"
    "./-NAME.\n"
    "\n"
    "Options follow DRAWING: one letter, in either case, its value right after it\n"
    "with no blank (-Cprices.dat, not -C prices.dat).\n"
    "  -Ccostfile    read the prices from costfile, not tarveld.dat in the current\n"
    "                directory; a name ending in .csv is a price list saved from a\n"
    "                spreadsheet (a header row names the item and price columns,\n"
    "                and may name part number, description and unit)\n"
    "  -O            write only the objects' names, each followed by a line 0: a\n"
    "                starter cost file (with -Fcsv or -Fjson, a starter price list\n"
    "                in that format)\n"
    "  -Fformat      write the bill as text (the printed list, the default), csv,\n"
    "                json or xlsx (a workbook: redirect it to a file)\n"
    "  -S            strict: exit with status 7 when the bill leaves something\n"
    "                unpriced or unread (standard error says what)\n"
    "  -Atag[,tag...]\n"
    "                split objects by the values of these attributes, listed as\n"
    "                CHAIR [P-100, blue]\n"
    "  -Lpattern[,pattern...]\n"
    "                count only what lies on matching layers (any case, * and ?\n"
    "                match; a pattern that starts with ! excludes)\n"
    "  -V            count only what the drawing shows: nothing on a frozen layer\n"
    "                or inside it, nothing on a layer that is off\n"
    "  -Nmode        how assemblies count: all (the default, every block at every\n"
    "                depth), top (model space only), parts (only blocks that place\n"
    "                no other), kits (a priced block whole, an unpriced one opened)\n"
    "  -A, -L, -V and -N concern DXF drawings; a legacy drawing ignores them and\n"
    "  says so on standard error.\n"
    "\n"
    "Formats:\n"
    "  drawings      legacy binary drawings; DXF drawings, ASCII or binary\n"
    "  cost files    two lines an item, its name and its unit cost; a .csv price\n"
    "                list with a header row (comma, semicolon or tab)\n"
    "  bills         the printed list (text), CSV (RFC 4180), JSON, an Excel\n"
    "                workbook (xlsx); questions and failures never go into data\n"
    "\n"
    "Exit status:\n"
    "  0  the bill (or the name dump) was written completely\n"
    "  1  no drawing was named (the usage screen); an unknown -F format or -N\n"
    "     mode; -Fxlsx to a terminal, or in a build without it\n"
    "  2  the cost file could not be opened, or was refused\n"
    "  3  the drawing could not be opened or read and the operator gave up: no\n"
    "     bill\n"
    "  4  the bill was written, but a read was given up or a DXF drawing has no\n"
    "     0 EOF: it may be incomplete\n"
    "  5  standard output could not be written (this wins over every other)\n"
    "  6  a DXF drawing that cannot be read as one: no bill\n"
    "  7  with -S: the bill was written, but something was not priced or read\n"
    "  8  not enough memory\n"
    "\n"
    "Run without arguments, tarveld shows its classic usage screen. More in the\n"
    "manual page (man tarveld) and in the README of the source.\n";

}  // namespace

// An answer of none is no error: run_command goes on, shows the usage screen when argc is below 2,
// and otherwise takes argv[1] as the drawing's name. So "tarveld --help -O" has argc 3, gets none,
// and looks for a drawing called "--help".
program_question asked_about_program(int argc, char** argv) {
  // This test must come before argv[1] is read: with argc 1 that entry is the null pointer ending
  // argv, which strcmp must not be given.
  if (argc != 2) return program_question::none;
  // The comparison is exact and case-sensitive, so "--Help" and "--help=" both fall through to
  // none.
  if (std::strcmp(argv[1], "--help") == 0) return program_question::help;
  if (std::strcmp(argv[1], "--version") == 0) return program_question::version;
  return program_question::none;
}

void print_help(std::FILE* out) {
  // fputs adds no line feed, so the literal has to end in its own. The result is not looked at
  // here: a failed write stays marked on the stream, and output_failed in run.cc turns it into
  // exit status 5.
  std::fputs(help_text, out);
}

void print_version(std::FILE* out) {
  // The three pieces are joined at compile time, which works only while TARVELD_VERSION expands to
  // a quoted string; a bare number would not compile.
  std::fputs("tarveld " TARVELD_VERSION "\n", out);
}
