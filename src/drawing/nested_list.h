// The list of a drawing that keeps its nesting, made by the run's rules once
// the prices are known.
#ifndef TARVELD_NESTED_LIST_H
#define TARVELD_NESTED_LIST_H

#include <functional>
#include <string>

#include "drawing/counted.h"
#include "drawing/placements.h"

// Whether an item has a price: by its whole text, or by its block's name.
using item_priced = std::function<bool(const std::string& item, const std::string& block)>;

// Fills drawing->objects from its placements (nested drawings only): each
// object and values that the rules list, with a quantity, in the list's
// order; the item text carries the values of drawing->tags. priced is asked
// only for kits.
void list_nested_objects(counted_drawing* drawing, const cad_rules& rules,
                         const item_priced& priced);

// Every item text the drawing names, placed or not, whatever the layers and
// the assembly mode: for each object in order, its values in the order first
// placed, or its name alone when it is never placed with values.
std::vector<std::string> nested_item_texts(const counted_drawing& drawing);

#endif  // TARVELD_NESTED_LIST_H
