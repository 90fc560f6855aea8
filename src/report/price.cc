#include "report/price.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "report/text_encoding.h"

double held_in_range(double value) {
  return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

namespace {

// How one object is priced. A list that compares UTF-8 text takes a name as
// the data files write it, so that what -O -Fcsv wrote finds its row again:
// a legacy name as the text its bytes of the DOS code page spell, and in
// every name a control character as U+FFFD.
class pricing {
 public:
  pricing(const cost_lookup& costs, name_encoding encoding)
      : costs_(costs), encoding_(encoding), decode_(costs.compares_utf8_text()) {}

  // The line of the object, priced by its name or, when it is split by
  // attribute values and that name has no entry, by its block's name. What
  // the price list says of the item beside the price is said where the
  // price comes from; details false leaves it unsaid.
  bill_line line(const counted_object& object, const item_split* split, bool details) {
    bill_line line = {object.name, object.quantity, false, 0.0, 0.0};
    std::string_view name = object.name;
    if (decode_) name = text_ = name_to_utf8(object.name, encoding_);
    line.priced = costs_.find(name, &line.unit_cost);
    if (details) costs_.details(name, &line.details);
    if (split != nullptr && !split->block.empty() && !line.priced &&
        split->block != object.name) {
      line.priced = costs_.find(split->block, &line.unit_cost);
      if (line.priced && details) costs_.details(split->block, &line.details);
    }
    complete_line(&line, split);
    return line;
  }

  // What a line shows beside its price: the block and values of a split
  // object, and the line's total.
  static void complete_line(bill_line* line, const item_split* split) {
    if (split != nullptr && !split->block.empty()) {
      line->block = split->block;
      line->values = &split->values;
    }
    if (line->priced) {
      line->line_total = held_in_range(static_cast<double>(line->quantity) * line->unit_cost);
    }
  }

 private:
  const cost_lookup& costs_;
  name_encoding encoding_;
  bool decode_;
  std::string text_;
};

void add_to_total(bill* b, const bill_line& line) {
  if (line.priced && line.line_total != 0.0) {
    double sum = line.line_total + b->grand_total;
    if (std::isinf(sum) || std::isinf(static_cast<double>(line.quantity) * line.unit_cost)) {
      b->total_held = true;
    }
    b->grand_total = held_in_range(sum);
  }
}

bool says_details(const detail_columns& columns) {
  return columns.part_number || columns.description || columns.unit;
}

// The lines of a counted drawing, made again whenever one is written: what
// is kept of each is its price as found, so that the cost file is searched
// once an object.
class drawing_lines : public line_maker {
 public:
  drawing_lines(const counted_drawing& drawing, const cost_lookup& costs, bill* b)
      : drawing_(drawing), costs_(costs), details_(says_details(b->columns)) {
    pricing priced(costs, drawing.encoding);
    found_.reserve(drawing.objects.size());
    for (std::size_t i = 0; i < drawing.objects.size(); i++) {
      bill_line line = priced.line(drawing.objects[i], split_of(i), false);
      found_.push_back({line.unit_cost, line.priced});
      add_to_total(b, line);
    }
  }
  std::size_t size() const override { return drawing_.objects.size(); }
  bill_line line(std::size_t i) const override {
    const counted_object& object = drawing_.objects[i];
    if (details_) return pricing(costs_, drawing_.encoding).line(object, split_of(i), true);
    // Field by field: a bill's writers ask for every line more than once,
    // and zeroing the whole line first would cost more than the rest.
    bill_line line;
    line.name = object.name;
    line.quantity = object.quantity;
    line.priced = found_[i].priced;
    line.unit_cost = found_[i].unit_cost;
    line.line_total = 0.0;
    pricing::complete_line(&line, split_of(i));
    return line;
  }

 private:
  const item_split* split_of(std::size_t i) const {
    std::uint32_t split = drawing_.objects[i].split;
    return split == no_split ? nullptr : &drawing_.splits[split];
  }
  struct found {
    double unit_cost;
    bool priced;
  };
  const counted_drawing& drawing_;
  const cost_lookup& costs_;
  bool details_;
  large_vector<found> found_;
};

}  // namespace

bill price_objects(const large_vector<counted_object>& objects, const cost_lookup& costs,
                   std::string_view title, name_encoding encoding, bool complete) {
  bill b;
  b.title = title;
  b.encoding = encoding;
  b.complete = complete;
  b.columns = costs.columns();
  b.lines.reserve(objects.size());
  pricing priced(costs, encoding);
  for (const counted_object& object : objects) {
    b.lines.push_back(priced.line(object, nullptr, true));
    add_to_total(&b, b.lines.back());
  }
  return b;
}

bill price_drawing(const counted_drawing& drawing, const cost_lookup& costs) {
  bill b;
  b.title = drawing.title;
  b.encoding = drawing.encoding;
  b.complete = drawing.complete;
  b.columns = costs.columns();
  b.tags = drawing.tags;
  b.made = std::make_shared<drawing_lines>(drawing, costs, &b);
  return b;
}
