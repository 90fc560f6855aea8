// The formats a bill can be written in, as one table: the option parser, the
// message about an unknown format and the writing all read it, so that a new
// format is one row and one writer.
#ifndef TARVELD_OUTPUT_FORMATS_H
#define TARVELD_OUTPUT_FORMATS_H

#include <cstdio>
#include <string>

#include "report/bill.h"

struct output_format {
  const char* name;  // as -F names it, compared in any case
  // Standard output carries the data and nothing else: questions go to the
  // console alone, and the stream is switched to bytes.
  bool data;
  // Writes the bill; false once the stream refused a write (a failure that
  // shows only when the stream is flushed is the caller's to find).
  bool (*write)(std::FILE* out, const bill& b);
};

// The printed list: the format when -F is not given.
const output_format* text_output_format();

// The format of that name, in any case; nullptr for none.
const output_format* output_format_named(const char* name);

// The names of every format for a message: "text, csv or json".
std::string output_format_names();

#endif  // TARVELD_OUTPUT_FORMATS_H
