// A drawing named "-": standard input, a pipe or a redirected file.
#ifndef TARVELD_STANDARD_INPUT_H
#define TARVELD_STANDARD_INPUT_H

#include "drawing/drawing_file.h"
#include "failure/prompt.h"
#include "platform/host.h"

// Standard input as a drawing, from the start of the run to the drawing's
// open.
struct standard_input_drawing {
  int handle = -1;  // standard input, taken; -1 before, or when it failed
  host_failure failure;
};

// True for the drawing name "-" exactly.
bool names_standard_input(const char* name);

// Takes standard input for the drawing, before any question can be asked,
// so that no byte of the drawing is ever read as a key: the keys come from
// the terminal from then on (the host's take_standard_input). A failure is
// kept in *input and met when the drawing is opened.
void take_standard_input(standard_input_drawing* input, const host_services* host);

// Opens the drawing: for "-" standard input as taken (taken again when that
// failed), for any other name the file. Returns true, or false with the failure in
// drawing->last_failure, as drawing_open does.
bool open_named_drawing(drawing_file* drawing, standard_input_drawing* input,
                        const host_services* host, const char* name, unsigned long read_ahead);

// Closes standard input as taken, when the run ends before the drawing is
// opened.
void release_standard_input(standard_input_drawing* input, const host_services* host);

#endif  // TARVELD_STANDARD_INPUT_H
