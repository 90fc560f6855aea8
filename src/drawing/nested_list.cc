#include "drawing/nested_list.h"

#include <optional>
#include <vector>

namespace {

std::vector<std::optional<std::string>> values_of(const counted_drawing& d, std::uint32_t v) {
  std::vector<std::optional<std::string>> values = d.placements.values[v];
  values.resize(d.tags.size());
  return values;
}

}  // namespace

void list_nested_objects(counted_drawing* d, const cad_rules& rules, const item_priced& priced) {
  auto priced_item = [&](std::uint32_t object, std::uint32_t v) {
    const std::string& name = d->object_names[object];
    return priced(item_text(name, values_of(*d, v)), name);
  };
  d->objects.clear();
  d->splits.clear();
  for (const listed_item& item :
       flow_quantities(d->placements, rules.layers, rules.mode, priced_item)) {
    const std::string& name = d->object_names[item.object];
    if (name.empty()) continue;
    item_split split{name, values_of(*d, item.values)};
    d->objects.push_back({item_text(name, split.values), item.quantity,
                          static_cast<std::uint32_t>(d->splits.size())});
    d->splits.push_back(std::move(split));
  }
}

std::vector<std::string> nested_item_texts(const counted_drawing& d) {
  std::vector<std::string> texts;
  std::vector<listed_item> placed = placed_items(d.placements);
  std::size_t next = 0;
  for (std::uint32_t o = 0; o < d.object_names.size(); o++) {
    const std::string& name = d.object_names[o];
    std::size_t before = texts.size();
    for (; next < placed.size() && placed[next].object == o; next++) {
      std::string text = item_text(name, values_of(d, placed[next].values));
      // Placements without values and with values that are all absent
      // name the same item.
      bool known = false;
      for (std::size_t i = before; i < texts.size(); i++) known = known || texts[i] == text;
      if (!known) texts.push_back(std::move(text));
    }
    if (texts.size() == before) texts.push_back(name);
  }
  return texts;
}
