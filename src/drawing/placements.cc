#include "drawing/placements.h"

#include <algorithm>
#include <unordered_map>

#include "tarveld/names.h"

namespace {

// The length of the character at s[i]: a UTF-8 sequence by its lead byte, so
// that '?' stands for a character rather than a byte.
std::size_t char_length(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

bool same_char(std::string_view a, std::size_t i, std::size_t n, std::string_view b,
               std::size_t j) {
  if (char_length(b, j) != n) return false;
  for (std::size_t k = 0; k < n; k++) {
    if (fold_name_char(static_cast<unsigned char>(a[i + k])) !=
        fold_name_char(static_cast<unsigned char>(b[j + k]))) {
      return false;
    }
  }
  return true;
}

// Glob matching with one point to come back to: the last '*' seen takes one
// more character whenever what follows it fails. Linear in practice, never
// worse than the product of the lengths.
bool matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      star_text = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      p++;
      t += char_length(text, t);
    } else if (p < pattern.size() && same_char(pattern, p, char_length(pattern, p), text, t)) {
      p += char_length(pattern, p);
      t += char_length(text, t);
    } else if (star != std::string_view::npos) {
      p = star;
      star_text += char_length(text, star_text);
      t = star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') p++;
  return p == pattern.size();
}

struct state_key {
  std::uint32_t block, layer, values;
  bool operator==(const state_key& o) const {
    return block == o.block && layer == o.layer && values == o.values;
  }
};
struct state_hash {
  std::size_t operator()(const state_key& k) const {
    std::uint64_t h = (static_cast<std::uint64_t>(k.block) << 32 | k.layer) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + k.values * 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

struct state {
  std::uint32_t layer, values;
  std::uint64_t quantity;
};

// The placements that exist under the layer rules, gathered as states: a
// block placed with these values, taking this layer to what it holds on
// layer 0.
class flow {
 public:
  flow(const drawing_placements& p, const layer_rules& rules) : p_(p) {
    exists_.resize(p.layers.size());
    listable_.resize(p.layers.size());
    for (std::size_t l = 0; l < p.layers.size(); l++) {
      const placed_layer& layer = p.layers[l];
      exists_[l] =
          layer_passes(layer.name, rules.patterns) && !(rules.visible_only && layer.frozen);
      listable_[l] = exists_[l] && !(rules.visible_only && layer.off);
    }
    states_.resize(p.blocks.size());
  }

  // Quantities from model space down; holds(b, s) tells whether a state's
  // quantity goes on into what the block holds.
  template <typename goes_on>
  void run(const goes_on& holds) {
    for (auto& s : states_) s.clear();
    index_.clear();
    for (const placement& m : p_.model) add(m.block, m.layer, m.values, m.quantity);
    // What goes on from a block depends on its values only through holds():
    // the states of one layer go on together.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> by_layer;
    std::unordered_map<std::uint32_t, std::size_t> layer_at;
    for (std::uint32_t b : p_.order) {
      const placed_block& block = p_.blocks[b];
      if (!block.opened || block.holds.empty()) continue;
      by_layer.clear();
      layer_at.clear();
      for (const state& s : states_[b]) {
        if (!holds(b, s)) continue;
        auto at = layer_at.emplace(s.layer, by_layer.size());
        if (at.second) {
          by_layer.push_back({s.layer, s.quantity});
        } else {
          by_layer[at.first->second].second =
              add_count(by_layer[at.first->second].second, s.quantity);
        }
      }
      for (const auto& [layer, quantity] : by_layer) {
        for (const placement& h : block.holds) {
          std::uint32_t taken = h.layer == layer_zero ? layer : h.layer;
          add(h.block, taken, h.values, multiply_count(quantity, h.quantity));
        }
      }
    }
  }

  // For each block and layer it is placed on: whether anything it holds, at
  // any depth, is listable. Needs the states of run() with every state going on.
  void find_contents() {
    for (auto it = p_.order.rbegin(); it != p_.order.rend(); ++it) {
      std::uint32_t b = *it;
      const placed_block& block = p_.blocks[b];
      for (const state& s : states_[b]) {
        std::uint64_t key = static_cast<std::uint64_t>(b) << 32 | s.layer;
        if (holds_listable_.count(key) != 0) continue;
        bool any = false;
        if (block.opened) {
          for (const placement& h : block.holds) {
            std::uint32_t taken = h.layer == layer_zero ? s.layer : h.layer;
            if (!exists_[taken]) continue;
            if (listable_[taken] || holds_listable(h.block, taken)) {
              any = true;
              break;
            }
          }
        }
        holds_listable_[key] = any;
      }
    }
  }
  bool holds_listable(std::uint32_t block, std::uint32_t layer) const {
    auto found = holds_listable_.find(static_cast<std::uint64_t>(block) << 32 | layer);
    return found != holds_listable_.end() && found->second;
  }

  bool listable(std::uint32_t layer) const { return listable_[layer]; }
  const std::vector<state>& states_of(std::uint32_t b) const { return states_[b]; }

 private:
  void add(std::uint32_t block, std::uint32_t layer, std::uint32_t values, std::uint64_t n) {
    if (!exists_[layer]) return;
    auto inserted = index_.emplace(state_key{block, layer, values},
                                   static_cast<std::uint32_t>(states_[block].size()));
    if (inserted.second) {
      states_[block].push_back({layer, values, n});
    } else {
      state& s = states_[block][inserted.first->second];
      s.quantity = add_count(s.quantity, n);
    }
  }

  const drawing_placements& p_;
  std::vector<bool> exists_, listable_;
  std::vector<std::vector<state>> states_;
  std::unordered_map<state_key, std::uint32_t, state_hash> index_;
  std::unordered_map<std::uint64_t, bool> holds_listable_;
};

struct item_key {
  std::uint32_t object, values;
  bool operator==(const item_key& o) const { return object == o.object && values == o.values; }
};
struct item_hash {
  std::size_t operator()(const item_key& k) const {
    std::uint64_t h =
        (static_cast<std::uint64_t>(k.object) << 32 | k.values) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

// The items with their quantities, in the list's order.
class item_list {
 public:
  explicit item_list(const drawing_placements& p) {
    auto seen = [&](const placement& q) {
      std::uint32_t object = p.blocks[q.block].object;
      if (object == not_listed) return;
      auto inserted = index_.emplace(item_key{object, q.values}, items_.size());
      if (inserted.second) {
        items_.push_back({object, q.values, q.first, 0});
      } else if (q.first < items_[inserted.first->second].first) {
        items_[inserted.first->second].first = q.first;
      }
    };
    for (const placement& m : p.model) seen(m);
    for (const placed_block& b : p.blocks) {
      if (!b.opened) continue;
      for (const placement& h : b.holds) seen(h);
    }
    // An item is ordered by its first placement that model space reaches,
    // where it has one: within a block that nothing places, a placement
    // places nothing. Where it has none (-O lists it all the same) its
    // first placement of all orders it. That orders only the values of one
    // object: without values, there is nothing to order.
    bool any_values = false;
    for (const entry& e : items_) any_values = any_values || e.values != no_values;
    if (!any_values) return;
    std::vector<bool> reached(p.blocks.size());
    for (const placement& m : p.model) reached[m.block] = true;
    for (std::uint32_t b : p.order) {
      if (!reached[b] || !p.blocks[b].opened) continue;
      for (const placement& h : p.blocks[b].holds) reached[h.block] = true;
    }
    std::vector<std::uint64_t> first(items_.size(), UINT64_MAX);
    auto counted = [&](const placement& q) {
      std::uint32_t object = p.blocks[q.block].object;
      if (object == not_listed) return;
      std::size_t i = index_.find(item_key{object, q.values})->second;
      if (q.first < first[i]) first[i] = q.first;
    };
    for (const placement& m : p.model) counted(m);
    for (std::uint32_t b : p.order) {
      if (!reached[b] || !p.blocks[b].opened) continue;
      for (const placement& h : p.blocks[b].holds) counted(h);
    }
    for (std::size_t i = 0; i < items_.size(); i++) {
      if (first[i] != UINT64_MAX) items_[i].first = first[i];
    }
  }
  void add(std::uint32_t object, std::uint32_t values, std::uint64_t n) {
    if (object == not_listed) return;
    auto found = index_.find(item_key{object, values});
    if (found != index_.end())
      items_[found->second].quantity = add_count(items_[found->second].quantity, n);
  }
  std::vector<listed_item> in_order(bool every) {
    std::sort(items_.begin(), items_.end(), [](const entry& a, const entry& b) {
      return a.object != b.object ? a.object < b.object : a.first < b.first;
    });
    std::vector<listed_item> out;
    for (const entry& e : items_) {
      if (every || e.quantity != 0) out.push_back({e.object, e.values, e.quantity});
    }
    return out;
  }

 private:
  struct entry {
    std::uint32_t object, values;
    std::uint64_t first, quantity;
  };
  std::vector<entry> items_;
  std::unordered_map<item_key, std::size_t, item_hash> index_;
};

}  // namespace

bool layer_passes(std::string_view layer, const std::vector<std::string>& patterns) {
  bool any_including = false, included = false;
  for (const std::string& pattern : patterns) {
    if (!pattern.empty() && pattern[0] == '!') {
      if (matches(std::string_view(pattern).substr(1), layer)) return false;
    } else {
      any_including = true;
      if (!included && matches(pattern, layer)) included = true;
    }
  }
  return included || !any_including;
}

std::vector<listed_item> flow_quantities(const drawing_placements& p, const layer_rules& rules,
                                         assembly_mode mode, const priced_test& priced) {
  item_list items(p);
  flow f(p, rules);
  auto object_of = [&](std::uint32_t b) { return p.blocks[b].object; };
  if (mode == assembly_mode::top) {
    for (const placement& m : p.model) {
      if (f.listable(m.layer)) items.add(object_of(m.block), m.values, m.quantity);
    }
    return items.in_order(false);
  }
  f.run([](std::uint32_t, const state&) { return true; });
  if (mode == assembly_mode::parts || mode == assembly_mode::kits) f.find_contents();
  if (mode == assembly_mode::kits) {
    // A priced block is bought whole: what it holds is not counted.
    f.run([&](std::uint32_t b, const state& s) {
      return !(f.listable(s.layer) && priced(object_of(b), s.values));
    });
  }
  for (std::uint32_t b = 0; b < p.blocks.size(); b++) {
    for (const state& s : f.states_of(b)) {
      if (!f.listable(s.layer)) continue;
      bool listed = true;
      if (mode == assembly_mode::parts) {
        listed = !f.holds_listable(b, s.layer);
      } else if (mode == assembly_mode::kits) {
        listed = !f.holds_listable(b, s.layer) || priced(object_of(b), s.values);
      }
      if (listed) items.add(object_of(b), s.values, s.quantity);
    }
  }
  return items.in_order(false);
}

std::vector<listed_item> placed_items(const drawing_placements& p) {
  item_list items(p);
  return items.in_order(true);
}

std::string item_text(const std::string& name,
                      const std::vector<std::optional<std::string>>& values) {
  bool any = false;
  for (const auto& v : values) any = any || v.has_value();
  if (!any) return name;
  std::string text = name + " [";
  for (std::size_t t = 0; t < values.size(); t++) {
    if (t > 0) text += ", ";
    if (values[t]) text += *values[t];
  }
  return text + "]";
}
