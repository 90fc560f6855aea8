// The drawing formats the run knows, as one table: the first format that
// claims a drawing by its name or its head counts it; the last claims every
// drawing. A new format is one row here and one piece of its own.
#ifndef TARVELD_DRAWING_FORMATS_H
#define TARVELD_DRAWING_FORMATS_H

#include <cstddef>

#include "costs/cost_rules.h"
#include "drawing/drawing_format.h"
#include "legacy/scan.h"

// The fixed tables that formats count into, made once per run so that no
// walk allocates them.
struct format_tables {
  legacy_scan legacy;
};

struct drawing_format {
  const char* name;
  // Claims the drawing by its file name alone, before anything is read: its
  // cost rules are then known before the cost file is read.
  bool (*named_as)(const char* file_name);
  // Claims the drawing by its first bytes.
  bool (*starts_as)(const unsigned char* head, std::size_t head_size);
  cost_rules rules;
  count_outcome (*count)(format_tables* tables, const count_request& request,
                         counted_drawing* out);
};

// The format that claims the drawing by its name, or nullptr.
const drawing_format* format_named_as(const char* file_name);

// The format that claims the drawing by its name or, failing that, by its
// head: never nullptr.
const drawing_format* format_of(const char* file_name, const unsigned char* head,
                                std::size_t head_size);

#endif  // TARVELD_DRAWING_FORMATS_H
