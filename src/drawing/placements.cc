#include "drawing/placements.h"

#include <algorithm>
#include <functional>
#include <new>
#include <unordered_map>

#include "platform/flat_index.h"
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

constexpr std::uint32_t none = 0xFFFFFFFF;

// The first and last of a chain of entries, and how many it has.
struct chain {
  std::uint32_t first = none, last = none, count = 0;
};

// Adds e, whose next is none, to the entries and to the end of chain c
// through them, and returns its place.
template <typename array, typename entry>
std::uint32_t add_to_chain(chain* c, array* entries, const entry& e) {
  if (entries->size() >= none) throw std::bad_alloc();
  std::uint32_t k = static_cast<std::uint32_t>(entries->size());
  entries->push_back(e);
  if (c->first == none) {
    c->first = k;
  } else {
    (*entries)[c->last].next = k;
  }
  c->last = k;
  c->count++;
  return k;
}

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
    chains_.resize(p.blocks.size());
  }

  // Quantities from model space down; holds(b, s) tells whether a state's
  // quantity goes on into what the block holds.
  template <typename goes_on>
  void run(const goes_on& holds) {
    kept_.clear();
    chains_.assign(chains_.size(), chain{});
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
      for (const state& s : states_of(b)) {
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
      for (const state& s : states_of(b)) {
        std::uint64_t key = static_cast<std::uint64_t>(b) << 32 | s.layer;
        if (holds_listable_.find(key) != nullptr) continue;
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
        holds_listable_.emplace(key, any ? 1 : 0);
      }
    }
  }
  bool holds_listable(std::uint32_t block, std::uint32_t layer) const {
    const std::uint32_t* found =
        holds_listable_.find(static_cast<std::uint64_t>(block) << 32 | layer);
    return found != nullptr && *found != 0;
  }

  bool listable(std::uint32_t layer) const { return listable_[layer]; }
  // The states of block b in the order first added, valid until the next add.
  class states_in {
   public:
    class iterator {
     public:
      iterator(const flow* f, std::uint32_t at) : f_(f), at_(at) {}
      const state& operator*() const { return f_->kept_[at_].s; }
      iterator& operator++() {
        at_ = f_->kept_[at_].next;
        return *this;
      }
      bool operator!=(const iterator& o) const { return at_ != o.at_; }

     private:
      const flow* f_;
      std::uint32_t at_;
    };
    states_in(const flow* f, std::uint32_t first) : f_(f), first_(first) {}
    iterator begin() const { return {f_, first_}; }
    iterator end() const { return {f_, none}; }

   private:
    const flow* f_;
    std::uint32_t first_;
  };
  states_in states_of(std::uint32_t b) const { return {this, chains_[b].first}; }

 private:
  // A block of few states, as most are, is searched along them; past
  // few_states they are indexed, and from then on each new one as it comes.
  static constexpr std::size_t few_states = 8;
  void add(std::uint32_t block, std::uint32_t layer, std::uint32_t values, std::uint64_t n) {
    if (!exists_[layer]) return;
    chain& c = chains_[block];
    if (c.count <= few_states) {
      for (std::uint32_t k = c.first; k != none; k = kept_[k].next) {
        state& s = kept_[k].s;
        if (s.layer == layer && s.values == values) {
          s.quantity = add_count(s.quantity, n);
          return;
        }
      }
      add_to_chain(&c, &kept_, kept_state{{layer, values, n}, none});
      if (c.count == few_states + 1) {
        for (std::uint32_t k = c.first; k != none; k = kept_[k].next) {
          index_.emplace(state_key{block, kept_[k].s.layer, kept_[k].s.values}, k);
        }
      }
      return;
    }
    auto inserted = index_.emplace(state_key{block, layer, values}, kept_.size());
    if (inserted.second) {
      add_to_chain(&c, &kept_, kept_state{{layer, values, n}, none});
    } else {
      state& s = kept_[*inserted.first].s;
      s.quantity = add_count(s.quantity, n);
    }
  }
  const drawing_placements& p_;
  std::vector<bool> exists_, listable_;
  // Each block's states, a chain through kept_ in the order first added.
  struct kept_state {
    state s;
    std::uint32_t next;
  };
  large_array<kept_state> kept_;
  std::vector<chain> chains_;  // by block
  // The states of blocks of more than few_states: their place in kept_.
  flat_index<state_key, state_hash> index_;
  flat_index<std::uint64_t, std::hash<std::uint64_t>> holds_listable_;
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
    std::uint32_t objects = 0;
    for (const placed_block& b : p.blocks) {
      if (b.object != not_listed && b.object >= objects) objects = b.object + 1;
    }
    chains_.resize(objects);
    auto seen = [&](const placement& q) {
      std::uint32_t object = p.blocks[q.block].object;
      if (object == not_listed) return;
      std::uint32_t i = find(object, q.values);
      if (i == none) {
        keep(object, q.values, q.first);
      } else if (q.first < items_[i].first) {
        items_[i].first = q.first;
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
      std::size_t i = find(object, q.values);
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
    std::uint32_t i = find(object, values);
    if (i != none) items_[i].quantity = add_count(items_[i].quantity, n);
  }
  std::vector<listed_item> in_order(bool every) {
    auto before = [](const entry& a, const entry& b) {
      return a.object != b.object ? a.object < b.object : a.first < b.first;
    };
    // Items are most often seen in the list's order already. No two tie: a
    // placement is the first of one item only.
    if (!std::is_sorted(items_.begin(), items_.end(), before)) {
      std::sort(items_.begin(), items_.end(), before);
    }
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
    std::uint32_t next;  // the object's next item, until the list is ordered
  };
  // An object's items in the order first seen: most objects have few, and
  // are searched along them; an object of more than few_items is indexed.
  static constexpr std::uint32_t few_items = 8;
  std::uint32_t find(std::uint32_t object, std::uint32_t values) const {
    const chain& c = chains_[object];
    if (c.count > few_items) {
      const std::uint32_t* found = index_.find(item_key{object, values});
      return found != nullptr ? *found : none;
    }
    for (std::uint32_t i = c.first; i != none; i = items_[i].next) {
      if (items_[i].values == values) return i;
    }
    return none;
  }
  void keep(std::uint32_t object, std::uint32_t values, std::uint64_t first) {
    chain& c = chains_[object];
    std::uint32_t i = add_to_chain(&c, &items_, entry{object, values, first, 0, none});
    if (c.count == few_items + 1) {
      for (std::uint32_t k = c.first; k != none; k = items_[k].next) {
        index_.emplace(item_key{object, items_[k].values}, k);
      }
    } else if (c.count > few_items + 1) {
      index_.emplace(item_key{object, values}, i);
    }
  }
  std::vector<entry> items_;
  std::vector<chain> chains_;  // by object
  flat_index<item_key, item_hash> index_;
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
