// A DXF drawing, as one step of the run sequence.
#ifndef TARVELD_DXF_DRAWING_H
#define TARVELD_DXF_DRAWING_H

#include <cstddef>
#include <string_view>

#include "driver/run.h"

// The title of a DXF drawing: its file name without directory and extension.
std::string_view dxf_title(std::string_view name);

// Loads the cost file by the whole-line rules, once. Returns 0 when it cannot
// be opened (the failure shown and asked about).
int load_dxf_costs(bill_run* run);

// Reads the open drawing, whose first head_size bytes are in the run's header
// buffer, as DXF: counts it, closes it, and writes the list (or, with -O, its
// object names). A read given up ends the run without a list (status 3); a
// drawing that cannot be read as DXF is named on the console, with what is
// wrong and where (status 6).
exit_status read_dxf_drawing(bill_run* run, const char* name, std::size_t head_size);

#endif  // TARVELD_DXF_DRAWING_H
