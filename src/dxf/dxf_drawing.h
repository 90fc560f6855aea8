// The DXF drawing format as a piece of the run.
#ifndef TARVELD_DXF_DRAWING_H
#define TARVELD_DXF_DRAWING_H

#include <string_view>

#include "drawing/drawing_format.h"

// The title of a DXF drawing: its file name without directory and extension.
std::string_view dxf_title(std::string_view name);

// Whether a drawing is DXF by its name (.dxf in any case) or by its head.
bool dxf_named_as(const char* file_name);
bool dxf_starts_as(const unsigned char* head, std::size_t head_size);

// Reads the open drawing as DXF and counts it. A read given up ends the
// count (given_up); a drawing that cannot be read as DXF is named on the
// console, with what is wrong and where (unreadable). Once counted, the
// title goes to the observer (and with -O every object's name after it).
count_outcome count_dxf_drawing(const count_request& request, counted_drawing* out);

#endif  // TARVELD_DXF_DRAWING_H
