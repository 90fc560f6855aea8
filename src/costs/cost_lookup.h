// A price list as the bill asks it: the unit cost of a name, if any.
#ifndef TARVELD_COST_LOOKUP_H
#define TARVELD_COST_LOOKUP_H

#include <string_view>

class cost_lookup {
 public:
  virtual ~cost_lookup() = default;
  // Returns true with *unit_cost set when an entry has the name.
  virtual bool find(std::string_view name, double* unit_cost) const = 0;
};

#endif  // TARVELD_COST_LOOKUP_H
