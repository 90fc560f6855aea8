// The formats a bill can be written in, as one table: the option parser, the
// message about an unknown format and the writing all read it, so that a new
// format is one row and one writer.
#ifndef TARVELD_OUTPUT_FORMATS_H
#define TARVELD_OUTPUT_FORMATS_H

#include <cstdio>
#include <string>

#include "platform/host.h"
#include "report/bill.h"
#include "report/starter_list.h"

// Where a writer writes: standard output, and the host for what a writer
// needs of the system beyond it (the workbook's temporary file).
struct output_target {
  std::FILE* out;
  const host_services* host;
};

struct output_format {
  const char* name;  // as -F names it, compared in any case
  // Standard output carries the data and nothing else: questions go to the
  // console alone, and the stream is switched to bytes.
  bool data;
  // Writes the bill; false once the stream refused a write or the bill
  // could not be made (the writer said why on standard error); a failure
  // that shows only when the stream is flushed is the caller's to find.
  bool (*write)(const output_target& target, const bill& b);
  // With -O: writes the starter price list in this format, as write writes
  // the bill; nullptr where -O writes the legacy starter cost file.
  bool (*write_names)(const output_target& target, const starter_list& list);
  // A file of bytes that no terminal shows: never written to one.
  bool binary;
  // Points at false where this build cannot write the format. A pointer, so
  // that the table is a constant of the program and never written: the
  // answer for xlsx is known only when the program is linked.
  const bool* available;
};

// The printed list: the format when -F is not given.
const output_format* text_output_format();

// The format of that name, in any case; nullptr for none.
const output_format* output_format_named(const char* name);

// The names of every format for a message: "text, csv, json or xlsx".
std::string output_format_names();

#endif  // TARVELD_OUTPUT_FORMATS_H
