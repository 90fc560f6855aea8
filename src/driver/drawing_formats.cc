/*
 * Picks the reader for a drawing from an ordered table. format_of tries the name tests first and
 * looks at the head bytes only when no name matched, so a name outranks the content; the row's
 * count function then hides each reader's own parameters behind one signature.
 */
#include "driver/drawing_formats.h"

#include "dxf/dxf_drawing.h"
#include "legacy/legacy_drawing.h"

namespace {

bool never(const char*) {
  return false;
}

bool always(const unsigned char*, std::size_t) {
  return true;
}

count_outcome count_dxf(format_tables*, const count_request& request, counted_drawing* out) {
  return count_dxf_drawing(request, out);
}

count_outcome count_legacy(format_tables* tables, const count_request& request,
                           counted_drawing* out) {
  return count_legacy_drawing(&tables->legacy, request, out);
}

// Order matters: legacy accepts any head, so a row placed after it could be reached by name only.
const drawing_format formats[] = {
    {"dxf", dxf_named_as, dxf_starts_as, cost_rules::whole_line, count_dxf},
    // The drawings of old: whatever no other format claims.
    {"legacy", never, always, cost_rules::eight_characters, count_legacy},
};

}  // namespace

const drawing_format* format_named_as(const char* file_name) {
  for (const drawing_format& format : formats) {
    if (format.named_as(file_name)) return &format;
  }
  return nullptr;
}

const drawing_format* format_of(const char* file_name, const unsigned char* head,
                                std::size_t head_size) {
  if (const drawing_format* named = format_named_as(file_name)) return named;
  for (const drawing_format& format : formats) {
    if (format.starts_as(head, head_size)) return &format;
  }
  return &formats[sizeof formats / sizeof formats[0] - 1];
}
