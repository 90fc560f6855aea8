// A price list as the bill asks it: the unit cost of a name, if any, and
// what the list says of the item beside its price.
#ifndef TARVELD_COST_LOOKUP_H
#define TARVELD_COST_LOOKUP_H

#include <string_view>

// The columns beside the price that a price list has.
struct detail_columns {
  bool part_number = false;
  bool description = false;
  bool unit = false;
};

// What a price list says of an item beside its price; empty where it says
// nothing. Valid while the list lives.
struct item_details {
  std::string_view part_number, description, unit;
};

class cost_lookup {
 public:
  virtual ~cost_lookup() = default;
  // Returns true with *unit_cost set when an entry has the name.
  virtual bool find(std::string_view name, double* unit_cost) const = 0;
  // Returns true with *found set when an entry has the name, priced or
  // not; the cost files of two-line entries have no details.
  virtual bool details(std::string_view, item_details*) const { return false; }
  // The detail columns the list has: none for a cost file of two-line entries.
  virtual detail_columns columns() const { return {}; }
  // Whether names are compared as UTF-8 text, so that the names of a drawing
  // in another encoding must be decoded first; the two-line cost files
  // compare the drawing's own bytes.
  virtual bool compares_utf8_text() const { return false; }
};

#endif  // TARVELD_COST_LOOKUP_H
