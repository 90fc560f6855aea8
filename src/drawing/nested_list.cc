#include "drawing/nested_list.h"

#include <optional>
#include <unordered_set>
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
  // An object's texts so far: searched along them while it has few, as most
  // objects do, and in a set past few_texts.
  constexpr std::size_t few_texts = 8;
  std::unordered_set<std::string> known;
  std::size_t next = 0;
  for (std::uint32_t o = 0; o < d.object_names.size(); o++) {
    const std::string& name = d.object_names[o];
    std::size_t before = texts.size();
    // A set's clear costs its whole table: one made large is let go instead.
    if (!known.empty()) std::unordered_set<std::string>().swap(known);
    for (; next < placed.size() && placed[next].object == o; next++) {
      std::string text = item_text(name, values_of(d, placed[next].values));
      // Placements without values and with values that are all absent,
      // or whose values read alike, name the same item.
      std::size_t held = texts.size() - before;
      bool seen = false;
      if (held > few_texts) {
        seen = known.count(text) != 0;
      } else {
        for (std::size_t i = before; i < texts.size() && !seen; i++) seen = texts[i] == text;
      }
      if (seen) continue;
      texts.push_back(std::move(text));
      if (++held == few_texts + 1) {
        known.insert(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
      } else if (held > few_texts + 1) {
        known.insert(texts.back());
      }
    }
    if (texts.size() == before) texts.push_back(name);
  }
  return texts;
}
