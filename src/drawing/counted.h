// What a drawing's walks hand on, whatever its format: each object counted,
// by the name the drawing spells it with, in the order the list shows them.
#ifndef TARVELD_COUNTED_H
#define TARVELD_COUNTED_H

#include <cstdint>
#include <string_view>

struct counted_object {
  std::string_view name;   // never empty; valid while the scan's tables live
  std::uint64_t quantity;  // never 0
};

#endif  // TARVELD_COUNTED_H
