// The legacy drawing format as a piece of the run: any drawing that no other
// format claims, its 187-byte header first (the title in its first bytes,
// the counts of placement groups and object definitions), then the walks.
#ifndef TARVELD_LEGACY_DRAWING_H
#define TARVELD_LEGACY_DRAWING_H

#include "drawing/drawing_format.h"
#include "legacy/scan.h"

// The title: the header's text up to its first zero byte.
std::string_view legacy_title(const unsigned char* header);

// Counts the drawing whose header is the request's head, with the scan's
// fixed tables: the title goes to the observer before the walks (and with -O
// every definition's name while they run). The counted drawing is incomplete
// when a read within the walks was given up. Always counted.
count_outcome count_legacy_drawing(legacy_scan* scan, const count_request& request,
                                   counted_drawing* out);

#endif  // TARVELD_LEGACY_DRAWING_H
