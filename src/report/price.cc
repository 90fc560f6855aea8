#include "report/price.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "report/text_encoding.h"

double held_in_range(double value) {
  return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

bill price_objects(const std::vector<counted_object>& objects, const cost_lookup& costs,
                   std::string_view title, name_encoding encoding, bool complete) {
  bill b;
  b.title = title;
  b.encoding = encoding;
  b.complete = complete;
  b.columns = costs.columns();
  b.lines.reserve(objects.size());
  // A list that compares UTF-8 text takes a name as the data files write
  // it, so that what -O -Fcsv wrote finds its row again: a legacy name as
  // the text its bytes of the DOS code page spell, and in every name a
  // control character as U+FFFD.
  bool decode = costs.compares_utf8_text();
  std::string text;
  for (const counted_object& object : objects) {
    bill_line line = {object.name, object.quantity, false, 0.0, 0.0};
    std::string_view name = object.name;
    if (decode) name = text = name_to_utf8(object.name, encoding);
    line.priced = costs.find(name, &line.unit_cost);
    costs.details(name, &line.details);
    if (!object.block.empty()) {
      line.block = object.block;
      line.values = &object.values;
      if (!line.priced && object.block != object.name) {
        line.priced = costs.find(object.block, &line.unit_cost);
        // What the list says of the item is said where its price comes from.
        if (line.priced) costs.details(object.block, &line.details);
      }
    }
    if (line.priced) {
      line.line_total = held_in_range(static_cast<double>(object.quantity) * line.unit_cost);
      if (line.line_total != 0.0) b.grand_total = held_in_range(line.line_total + b.grand_total);
    }
    b.lines.push_back(line);
  }
  return b;
}

bill price_drawing(const counted_drawing& drawing, const cost_lookup& costs) {
  bill b =
      price_objects(drawing.objects, costs, drawing.title, drawing.encoding, drawing.complete);
  b.tags = drawing.tags;
  return b;
}
