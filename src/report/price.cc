#include "report/price.h"

#include <cfloat>
#include <cmath>

double held_in_range(double value) {
  return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

bill price_objects(const std::vector<counted_object>& objects, const cost_lookup& costs,
                   std::string_view title, name_encoding encoding, bool complete) {
  bill b;
  b.title = title;
  b.encoding = encoding;
  b.complete = complete;
  b.lines.reserve(objects.size());
  for (const counted_object& object : objects) {
    bill_line line = {object.name, object.quantity, false, 0.0, 0.0};
    line.priced = costs.find(object.name, &line.unit_cost);
    if (line.priced) {
      line.line_total = held_in_range(static_cast<double>(object.quantity) * line.unit_cost);
      if (line.line_total != 0.0) b.grand_total = held_in_range(line.line_total + b.grand_total);
    }
    b.lines.push_back(line);
  }
  return b;
}

bill price_drawing(const counted_drawing& drawing, const cost_lookup& costs) {
  return price_objects(drawing.objects, costs, drawing.title, drawing.encoding, drawing.complete);
}
