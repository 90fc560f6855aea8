/*
 * Holds standard input from the start of the run until the drawing opens. A handle of 0 or more
 * means it is still owned here; passing it on or closing it sets -1, so it is not closed twice.
 */
#include "driver/standard_input.h"

#include <cstring>

bool names_standard_input(const char* name) {
  return std::strcmp(name, "-") == 0;
}

void take_standard_input(standard_input_drawing* input, const host_services* host) {
  input->handle = host->take_standard_input(host, &input->failure);
}

bool open_named_drawing(drawing_file* drawing, standard_input_drawing* input,
                        const host_services* host, const char* name, unsigned long read_ahead) {
  if (!names_standard_input(name)) return drawing_open(drawing, host, name, read_ahead);
  // Gives each retry after a failed take a fresh attempt.
  if (input->handle < 0) take_standard_input(input, host);
  if (input->handle < 0) {
    drawing->last_failure = input->failure;
    return false;
  }
  drawing_adopt(drawing, host, input->handle, read_ahead);
  // The drawing closes it; a second open would find standard input gone.
  input->handle = -1;
  return true;
}

void release_standard_input(standard_input_drawing* input, const host_services* host) {
  if (input->handle >= 0) host->close(host, input->handle);
  input->handle = -1;
}
