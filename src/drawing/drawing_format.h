// The seam between the run and a drawing format. A format recognises its
// drawings (by name and by their head), names the cost rules its names are
// compared by (driver/drawing_formats.h), and counts an open drawing into a
// counted_drawing. Whatever
// happens while it counts that the operator must see at that moment (the
// "Drawing:" line of a legacy drawing, the names of -O as they are read) it
// hands to the observer that the run gives it, so the order of events stays
// the format's while what is written stays the run's.
#ifndef TARVELD_DRAWING_FORMAT_H
#define TARVELD_DRAWING_FORMAT_H

#include <cstddef>
#include <string_view>

#include "drawing/counted.h"
#include "drawing/drawing_file.h"
#include "drawing/placements.h"
#include "failure/prompt.h"

// The bytes a run reads from a drawing before it knows the format: the
// legacy drawing's header, which is also more than any format needs to be
// told by its content.
constexpr std::size_t drawing_head_size = 187;

// What the run sees of a count as it happens.
class count_observer {
 public:
  virtual ~count_observer() = default;
  // The drawing's title, once it is known: before the walks of a legacy
  // drawing, after a DXF drawing has been read whole.
  virtual void title_known(std::string_view title) = 0;
  // With -O: a name of the drawing, in the order -O writes them.
  virtual void object_name(std::string_view name) = 0;
};

enum class count_outcome {
  counted,     // the counted drawing is filled (possibly incomplete)
  given_up,    // a read the count needs was given up: nothing to list
  unreadable,  // the drawing is not one of the format's: the format said why
};

// What a format counts from: the drawing, open and with its head read, and
// the run's console, options and observer.
struct count_request {
  operator_console* console;
  drawing_file* drawing;
  const char* file_name;
  // The first head_size bytes of the file (all of it when it is shorter),
  // in a buffer of drawing_head_size bytes that is zero beyond them.
  const unsigned char* head;
  std::size_t head_size;
  // -O: the names go to the observer; the objects need not be filled.
  bool names_only;
  count_observer* observer;
  // -A, -L, -V and -N, for a format that keeps its nesting; nullptr: none.
  const cad_rules* cad = nullptr;
  // The threads a format may read the drawing with: 0 for one a processor.
  unsigned threads;
};

#endif  // TARVELD_DRAWING_FORMAT_H
