#include "dxf/dxf_tally.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "tarveld/names.h"

namespace {

constexpr std::uint32_t none = 0xFFFFFFFF;

// Blocks of the name arena; a longer name has a block of its own.
constexpr std::size_t arena_block_size = 64 * 1024;

// Names of blocks that are not objects: '*' names (model and paper space,
// dimensions, hatches, anonymous groups) and R12's two layout blocks.
bool is_layout_or_anonymous(std::string_view key) {
  return (!key.empty() && key[0] == '*') || key == "$MODEL_SPACE" || key == "$PAPER_SPACE";
}

// The id of the key in the index, new ones numbered from next. Looked up
// before it is added: adding makes a node even when the key is there.
template <typename index_type>
std::pair<std::uint32_t, bool> intern(index_type* index, const typename index_type::key_type& key,
                                      std::size_t next) {
  auto found = index->find(key);
  if (found != index->end()) return {found->second, false};
  index->emplace(key, static_cast<std::uint32_t>(next));
  return {static_cast<std::uint32_t>(next), true};
}

// A hint that the memory at p is read soon, where the compiler has one.
inline void prefetch_memory(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Where a placement is (a definition, or model space) and what it places.
constexpr std::uint32_t in_model = 0xFFFFFFFE;

}  // namespace

std::size_t dxf_tally::placed_hash::operator()(const placed_key& k) const {
  std::uint64_t h = (static_cast<std::uint64_t>(k.within) << 32 | k.name) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<std::uint64_t>(k.layer) << 32 | k.values) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

namespace {

// A slot of the name table: the spelling's id + 1 in the low half (0 for a
// free slot), the low half of its hash in the high half, so that a probe
// tells most other spellings apart without reading them.
std::uint64_t table_entry(std::uint32_t id, std::uint32_t hash) {
  return static_cast<std::uint64_t>(hash) << 32 | (id + 1);
}
std::uint32_t entry_hash(std::uint64_t entry) {
  return static_cast<std::uint32_t>(entry >> 32);
}
std::uint32_t entry_id(std::uint64_t entry) {
  return static_cast<std::uint32_t>(entry) - 1;
}

}  // namespace

void dxf_tally::grow_table() {
  large_array<std::uint64_t> bigger(table_.empty() ? 64 : table_.size() * 2, 0);
  std::size_t mask = bigger.size() - 1;
  for (std::uint64_t entry : table_) {
    if (entry == 0) continue;
    std::size_t slot = entry_hash(entry) & mask;
    while (bigger[slot] != 0) slot = (slot + 1) & mask;
    bigger[slot] = entry;
  }
  table_.swap(bigger);
}

dxf_tally::name_arena::~name_arena() {
  for (const block& b : blocks_) resize_large_area(b.bytes, b.size, 0);
}

void dxf_tally::name_arena::swap(name_arena& o) noexcept {
  blocks_.swap(o.blocks_);
  std::swap(used_, o.used_);
  std::swap(size_, o.size_);
  std::swap(kept_, o.kept_);
}

const unsigned char* dxf_tally::name_arena::keep(const unsigned char* raw, std::size_t n) {
  if (size_ - used_ < n) {
    std::size_t size = std::min(std::max(kept_, arena_block_size), large_area_from);
    if (size < n) size = n;
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back({static_cast<unsigned char*>(resize_large_area(nullptr, 0, size)), size});
    used_ = 0;
    size_ = size;
  }
  kept_ += n;
  unsigned char* kept = blocks_.back().bytes + used_;
  if (n > 0) std::memcpy(kept, raw, n);
  used_ += n;
  return kept;
}

std::uint32_t dxf_tally::name_id(const unsigned char* raw, std::size_t n, std::uint64_t hash) {
  if ((spellings_.size() + 1) * 2 > table_.size()) grow_table();
  std::uint32_t h = static_cast<std::uint32_t>(hash);
  std::size_t mask = table_.size() - 1;
  std::size_t slot = h & mask;
  for (;; slot = (slot + 1) & mask) {
    std::uint64_t entry = table_[slot];
    if (entry == 0) break;
    if (entry_hash(entry) != h) continue;
    const spelling& s = spellings_[entry_id(entry)];
    if (s.size == n && (n == 0 || std::memcmp(s.raw, raw, n) == 0)) return entry_id(entry);
  }
  spelling s;
  s.raw = names_.keep(raw, n);
  s.size = static_cast<std::uint32_t>(n);
  spellings_.push_back(s);
  std::uint32_t id = static_cast<std::uint32_t>(spellings_.size() - 1);
  table_[slot] = table_entry(id, h);
  return id;
}

void dxf_tally::expect_hash(std::uint64_t hash) const {
  if (table_.empty()) return;
  prefetch_memory(table_.data() + (hash & (table_.size() - 1)));
}

std::size_t dxf_tally::longest_probe() const {
  std::size_t longest = 0;
  std::size_t mask = table_.size() - 1;
  for (std::size_t slot = 0; slot < table_.size(); slot++) {
    if (table_[slot] == 0) continue;
    std::size_t home = entry_hash(table_[slot]) & mask;
    std::size_t probe = ((slot - home) & mask) + 1;
    if (probe > longest) longest = probe;
  }
  return longest;
}

std::uint32_t dxf_tally::define(std::uint32_t name, unsigned flags) {
  events_++;
  if (spellings_[name].definition != dxf_no_definition) return dxf_no_definition;
  std::uint32_t d = static_cast<std::uint32_t>(definitions_.size());
  definitions_.push_back({name, static_cast<std::uint16_t>(flags), 0, none, none});
  spellings_[name].definition = d;
  return d;
}

void dxf_tally::place_in_model(std::uint32_t name, std::uint64_t n) {
  place_in_model_at(name, n, ++events_);
}

void dxf_tally::place_in_model_at(std::uint32_t name, std::uint64_t n, std::uint64_t event) {
  spelling& s = spellings_[name];
  s.model_quantity = dxf_add_count(s.model_quantity, n);
  if (s.first_model_placement == UINT64_MAX) s.first_model_placement = event;
}

void dxf_tally::place_in_block(std::uint32_t within, std::uint32_t name, std::uint64_t n) {
  place_in_block_at(within, name, n, ++events_);
}

void dxf_tally::place_in_block_at(std::uint32_t within, std::uint32_t name, std::uint64_t n,
                                  std::uint64_t event) {
  if (within == dxf_no_definition) return;
  const definition& d = definitions_[within];
  if (d.children <= few_children) {
    for (std::uint32_t k = d.first_child; k != none; k = children_[k].next) {
      child& c = children_[k];
      if (c.name == name && c.layer == layer_zero && c.values == no_values) {
        c.quantity = dxf_add_count(c.quantity, n);
        return;
      }
    }
    add_child(within, {name, none, n, event});
    return;
  }
  auto found = child_index_.emplace(child_key(within, name), children_.size());
  if (found.second) {
    add_child(within, {name, none, n, event});
  } else {
    child& c = children_[*found.first];
    c.quantity = dxf_add_count(c.quantity, n);
  }
}

void dxf_tally::add_child(std::uint32_t within, const child& c) {
  std::uint32_t id = static_cast<std::uint32_t>(children_.size());
  children_.push_back(c);
  definition& d = definitions_[within];
  if (d.first_child == none) {
    d.first_child = id;
  } else {
    children_[d.last_child].next = id;
  }
  d.last_child = id;
  // Past few children the chain is too long to search: its plain children
  // are indexed, and from now on each new one as it comes.
  if (d.children <= few_children && ++d.children == few_children + 1) {
    for (std::uint32_t k = d.first_child; k != none; k = children_[k].next) {
      const child& e = children_[k];
      if (e.layer != layer_zero || e.values != no_values) continue;
      child_index_.emplace(child_key(within, e.name), k);
    }
  }
}

void dxf_tally::place_apart_in_model(std::uint32_t name, std::uint32_t layer,
                                     std::uint32_t values, std::uint64_t n) {
  events_++;
  auto found = placed_index_.emplace(placed_key{in_model, name, layer, values},
                                     model_placements_.size());
  if (found.second) {
    model_placements_.push_back({name, layer, values, n, events_});
  } else {
    model_placement& m = model_placements_[*found.first];
    m.quantity = dxf_add_count(m.quantity, n);
  }
}

void dxf_tally::place_apart_in_block(std::uint32_t within, std::uint32_t name,
                                     std::uint32_t layer, std::uint32_t values, std::uint64_t n) {
  events_++;
  if (within == dxf_no_definition) return;
  auto found = placed_index_.emplace(placed_key{within, name, layer, values}, children_.size());
  if (found.second) {
    add_child(within, {name, none, n, events_, layer, values});
  } else {
    child& c = children_[*found.first];
    c.quantity = dxf_add_count(c.quantity, n);
  }
}

std::uint32_t dxf_tally::layer_id(const unsigned char* raw, std::size_t n) {
  // Placements come in runs on one layer: the last one is asked first.
  const std::string& last = layer_spellings_[last_layer_];
  if (last.size() == n && std::memcmp(last.data(), raw, n) == 0) return last_layer_;
  std::string layer_text(reinterpret_cast<const char*>(raw), n);
  auto id = intern(&layer_index_, layer_text, layer_spellings_.size());
  if (id.second) layer_spellings_.push_back(std::move(layer_text));
  last_layer_ = id.first;
  return last_layer_;
}

void dxf_tally::add_layer_entry(std::uint32_t layer, long long flags, long long colour) {
  // Flag 1 freezes the layer; a negative colour turns it off.
  layer_entries_.push_back({layer, (flags & 1) != 0, colour < 0});
}

std::uint32_t dxf_tally::values_id(const std::vector<std::optional<std::string>>& raw) {
  bool any = false;
  for (const std::optional<std::string>& value : raw) any = any || value.has_value();
  if (!any) return no_values;
  std::vector<std::uint32_t>& tuple = tuple_scratch_;
  tuple.clear();
  for (const std::optional<std::string>& value : raw) {
    if (!value) {
      tuple.push_back(0);
      continue;
    }
    auto id = intern(&value_index_, *value, value_spellings_.size());
    if (id.second) value_spellings_.push_back(*value);
    tuple.push_back(id.first + 1);
  }
  // With one tag, as most runs ask, each value's tuple is known by the value.
  std::uint32_t single = tuple.size() == 1 ? tuple[0] - 1 : none;
  if (single < tuple_of_value_.size() && tuple_of_value_[single] != none) {
    return tuple_of_value_[single];
  }
  std::string key(reinterpret_cast<const char*>(tuple.data()), tuple.size() * sizeof tuple[0]);
  auto id = intern(&tuple_index_, key, value_tuples_.size());
  if (id.second) value_tuples_.push_back(tuple);
  if (single != none) {
    if (single >= tuple_of_value_.size()) {
      // Values come one at a time: room for twice as many, not one more.
      tuple_of_value_.reserve(std::max<std::size_t>(single + 1, 2 * tuple_of_value_.size()));
      tuple_of_value_.resize(single + 1, none);
    }
    tuple_of_value_[single] = id.first;
  }
  return id.first;
}

void dxf_tally::set_defaults(std::uint32_t within, std::uint32_t values) {
  if (within != dxf_no_definition) definitions_[within].defaults = values;
}

void dxf_tally::add_block_record(std::uint64_t handle, std::uint32_t name, std::uint64_t copy_of) {
  block_records_.push_back({handle, name, copy_of});
}

// The spellings gathered into objects, and what follows from them, step by
// step.
struct dxf_tally::merged {
  struct linked {
    std::uint32_t object;
    std::uint32_t layer, values;  // the tally's spellings of them
    std::uint32_t spelling;       // of the name placed
    std::uint64_t quantity;
    std::uint64_t first_placement;
  };
  // 32 bytes, as there may be millions.
  struct object {
    std::uint64_t first_placement = UINT64_MAX;
    std::uint32_t definition = none;       // the first definition of any of its spellings
    std::uint32_t placed_spelling = none;  // the spelling of the first placement
    std::uint32_t any_spelling = none;
    // What it places: links[first_link, the next object's first_link).
    std::uint32_t first_link = 0;
    std::uint32_t list_index = none;
    bool star = false;
    bool copy = false;  // a '*' block that is a copy of a named one (copies)
  };
  large_array<object> objects;
  // The named block that each '*' copy stands for.
  std::unordered_map<std::uint32_t, std::uint32_t> copies;
  // The object it is listed as: the named block of a copy, else itself.
  std::uint32_t listed_as(std::uint32_t o) const {
    return objects[o].copy ? copies.find(o)->second : o;
  }
  large_array<linked> links;
  large_array<std::uint32_t> object_of;  // by spelling
  // The spellings, whose bytes are their decoded texts once decoded.
  const large_array<spelling>* spellings = nullptr;
  // Every spelling is its own text with no a to z: no two fold alike, and
  // each is an object of its own. So were all names of R12 and before.
  bool fold_apart = false;
  large_array<linked> model;
  large_array<std::uint32_t> order;   // every holder before what it holds
  large_array<std::uint32_t> listed;  // the objects of the list, in its order

  // What object o places.
  struct span {
    const linked *first, *last;
    const linked* begin() const { return first; }
    const linked* end() const { return last; }
  };
  span children(std::uint32_t o) const {
    const linked* first = links.data() + objects[o].first_link;
    std::size_t end = o + 1 < objects.size() ? objects[o + 1].first_link : links.size();
    return {first, links.data() + end};
  }
  // The object that a placement of the spelling counts as: none for a '*'
  // block that is no copy of a named one.
  std::uint32_t counted_as(std::uint32_t spelling) const {
    const object& o = objects[object_of[spelling]];
    return o.star && !o.copy ? none : object_of[spelling];
  }
  std::string_view text(std::uint32_t spelling) const {
    const dxf_tally::spelling& s = (*spellings)[spelling];
    return std::string_view(reinterpret_cast<const char*>(s.raw), s.size);
  }
  // A placement of the spelling, as object o, at the event: the first one
  // names and orders what is never defined.
  void placed(std::uint32_t o, std::uint32_t spelling, std::uint64_t event) {
    o = listed_as(o);
    if (event < objects[o].first_placement) {
      objects[o].first_placement = event;
      objects[o].placed_spelling = object_of[spelling] == o ? spelling : none;
    }
  }
  std::string_view name_of(std::uint32_t o, const large_array<definition>& definitions) const {
    const object& obj = objects[o];
    if (obj.definition != none) return text(definitions[obj.definition].name);
    return text(obj.placed_spelling != none ? obj.placed_spelling : obj.any_spelling);
  }
};

template <typename each_link>
void dxf_tally::model_of_spellings(const merged& m, const each_link& f) const {
  for (std::uint32_t i = 0; i < spellings_.size(); i++) {
    const spelling& s = spellings_[i];
    if (s.first_model_placement == UINT64_MAX) continue;
    std::uint32_t o = m.counted_as(i);
    if (o == none) continue;
    f(merged::linked{o, layer_zero, no_values, i, s.model_quantity, s.first_model_placement});
  }
}

// Each spelling's bytes become its text: most names are their own text and
// stay where they are; the others' texts are kept beside them.
void dxf_tally::decode_spellings(const dxf_text_encoding& encoding, merged* m) {
  m->spellings = &spellings_;
  code_page_converter converter(encoding.code_page);
  std::string text;
  bool fold_apart = true;
  for (spelling& s : spellings_) {
    if (dxf_name_is_own_text(s.raw, s.size, encoding)) {
      for (std::size_t i = 0; fold_apart && i < s.size; i++) {
        fold_apart = s.raw[i] < 'a' || s.raw[i] > 'z';
      }
      continue;
    }
    fold_apart = false;
    text.clear();
    append_dxf_name_text(&text, s.raw, s.size, encoding, &converter);
    if (text.size() == s.size && (s.size == 0 || std::memcmp(text.data(), s.raw, s.size) == 0)) {
      continue;
    }
    s.raw = names_.keep(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    s.size = static_cast<std::uint32_t>(text.size());
  }
  m->fold_apart = fold_apart;
}

// Spellings that decode to the same name (a to z folded) are one object,
// defined by the first definition of any of them.
void dxf_tally::merge_spellings(merged* m) const {
  large_array<merged::object>& objects = m->objects;
  m->object_of.resize(spellings_.size());
  // At most an object a spelling: reserved whole rather than grown by copies.
  objects.reserve(spellings_.size());
  if (m->fold_apart) {
    // The objects the search below would make, without a search.
    for (std::uint32_t i = 0; i < spellings_.size(); i++) {
      objects.emplace_back();
      objects.back().star = is_layout_or_anonymous(m->text(i));
      objects.back().any_spelling = i;
      objects.back().definition = spellings_[i].definition;
      m->object_of[i] = i;
    }
    return;
  }
  // Open addressing on the folded texts: object id + 1, 0 for free.
  std::size_t slots = 64;
  while (slots < spellings_.size() * 2) slots *= 2;
  large_array<std::uint32_t> by_key(slots, 0);
  large_array<std::uint32_t> key_hash;  // by object: the low half of its key's hash
  key_hash.reserve(spellings_.size());
  std::size_t mask = slots - 1;
  // Every key is known in advance: each is made some spellings ahead and its
  // slot fetched then, rather than waited for in turn when it is looked up.
  // Each key's bytes are folded into a buffer that grows to the longest
  // name, never made afresh for each.
  constexpr std::uint32_t ahead = 16;
  struct folded_key {
    std::vector<char> bytes;
    std::size_t size = 0;
    std::uint64_t hash = 0;
  };
  folded_key folded[ahead];
  auto make_key = [&](std::uint32_t i) {
    folded_key& key = folded[i % ahead];
    std::string_view text = m->text(i);
    if (key.bytes.size() < text.size()) key.bytes.resize(text.size());
    for (std::size_t k = 0; k < text.size(); k++) {
      key.bytes[k] = static_cast<char>(fold_name_char(static_cast<unsigned char>(text[k])));
    }
    key.size = text.size();
    key.hash = dxf_name_hash(reinterpret_cast<const unsigned char*>(key.bytes.data()), key.size);
    prefetch_memory(by_key.data() + (key.hash & mask));
  };
  for (std::uint32_t i = 0; i < ahead && i < spellings_.size(); i++) make_key(i);
  for (std::uint32_t i = 0; i < spellings_.size(); i++) {
    const spelling& s = spellings_[i];
    std::string_view key(folded[i % ahead].bytes.data(), folded[i % ahead].size);
    std::uint64_t h = folded[i % ahead].hash;
    std::size_t slot = h & mask;
    std::uint32_t o = none;
    for (;; slot = (slot + 1) & mask) {
      std::uint32_t entry = by_key[slot];
      if (entry == 0) break;
      if (key_hash[entry - 1] == static_cast<std::uint32_t>(h) &&
          same_folded_name(m->text(objects[entry - 1].any_spelling), key)) {
        o = entry - 1;
        break;
      }
    }
    if (o == none) {
      o = static_cast<std::uint32_t>(objects.size());
      by_key[slot] = o + 1;
      key_hash.push_back(static_cast<std::uint32_t>(h));
      objects.emplace_back();
      objects.back().star = is_layout_or_anonymous(key);
      objects.back().any_spelling = i;
    }
    m->object_of[i] = o;
    std::uint32_t d = s.definition;
    if (d != none && (objects[o].definition == none || d < objects[o].definition)) {
      objects[o].definition = d;
    }
    // This key's place is free for the one ahead.
    if (i + ahead < spellings_.size()) make_key(i + ahead);
  }
}

// Anonymous copies of named blocks, through the handles of their records.
void dxf_tally::resolve_anonymous_copies(merged* m) const {
  std::unordered_map<std::uint64_t, std::uint32_t> record_name;
  for (const block_record& r : block_records_) record_name.emplace(r.handle, r.name);
  for (const block_record& r : block_records_) {
    auto target = record_name.find(r.copy_of);
    if (r.copy_of == 0 || target == record_name.end()) continue;
    merged::object& copy = m->objects[m->object_of[r.name]];
    std::uint32_t t = m->object_of[target->second];
    if (copy.star && !m->objects[t].star && !copy.copy) {
      copy.copy = true;
      m->copies.emplace(m->object_of[r.name], t);
    }
  }
}

// What model space and each block place, as objects. A copy keeps its own
// place in the nesting, with the contents of its own definition (what that
// placement shows), and is listed as its block.
void dxf_tally::link_nesting(merged* m) {
  large_array<merged::object>& objects = m->objects;
  auto counted_as = [&](std::uint32_t name) { return m->counted_as(name); };
  // Model space's placements on layer 0 without values stay in the
  // spellings, read from there rather than copied (see model_of_spellings).
  for (std::uint32_t i = 0; i < spellings_.size(); i++) {
    if (spellings_[i].first_model_placement == UINT64_MAX) continue;
    std::uint32_t o = counted_as(i);
    if (o == none) continue;
    m->placed(o, i, spellings_[i].first_model_placement);
  }
  for (const model_placement& p : model_placements_) {
    std::uint32_t o = counted_as(p.name);
    if (o == none) continue;
    m->model.push_back({o, p.layer, p.values, p.name, p.quantity, p.first_placement});
    m->placed(o, p.name, p.first_placement);
  }
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    merged::object& parent = objects[o];
    parent.first_link = static_cast<std::uint32_t>(m->links.size());
    if ((parent.star && !parent.copy) || parent.definition == none) continue;
    const definition& d = definitions_[parent.definition];
    if ((d.flags & dxf_xref_flags) != 0) continue;
    for (std::uint32_t k = d.first_child; k != none; k = children_[k].next) {
      const child& c = children_[k];
      std::uint32_t e = counted_as(c.name);
      if (e == none) continue;
      m->links.push_back({e, c.layer, c.values, c.name, c.quantity, c.first_placement});
      m->placed(e, c.name, c.first_placement);
    }
  }
  // What the definitions place is all in the links now.
  large_array<child>().swap(children_);
  child_index_.clear();
  large_array<model_placement>().swap(model_placements_);
  placed_index_.clear();
}

// Orders the objects holders first. When that cannot be done, every block
// left has a parent left: walking up from the first one defined must come
// round to a block again, and that block contains itself.
bool dxf_tally::find_self_containing(merged* m, std::string* self_containing) const {
  large_array<merged::object>& objects = m->objects;
  large_array<std::uint32_t> parents(objects.size());
  for (const merged::linked& c : m->links) parents[c.object]++;
  large_array<std::uint32_t> ready;
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    if (parents[o] == 0) ready.push_back(o);
  }
  while (!ready.empty()) {
    std::uint32_t o = ready.back();
    ready.pop_back();
    m->order.push_back(o);
    for (const merged::linked& c : m->children(o)) {
      if (--parents[c.object] == 0) ready.push_back(c.object);
    }
  }
  if (m->order.size() == objects.size()) return true;
  std::vector<std::vector<std::uint32_t>> parents_left(objects.size());
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    if (parents[o] == 0) continue;
    for (const merged::linked& c : m->children(o)) {
      if (parents[c.object] != 0) parents_left[c.object].push_back(o);
    }
  }
  auto defined_at = [&](std::uint32_t o) { return objects[o].definition; };
  std::uint32_t start = none;
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    if (parents[o] == 0 || objects[o].definition == none) continue;
    if (start == none || defined_at(o) < defined_at(start)) start = o;
  }
  large_array<std::uint32_t> seen_at(objects.size(), none);
  std::vector<std::uint32_t> path;
  std::uint32_t o = start;
  while (seen_at[o] == none) {
    seen_at[o] = static_cast<std::uint32_t>(path.size());
    path.push_back(o);
    o = parents_left[o].front();
  }
  std::uint32_t first = o;
  for (std::size_t i = seen_at[o]; i < path.size(); i++) {
    if (defined_at(path[i]) < defined_at(first)) first = path[i];
  }
  *self_containing = std::string(m->name_of(first, definitions_));
  return false;
}

// The first placement of an object that something reached from model space
// places, where there is one: a placement within a block that nothing
// places, or that only paper space or an external reference holds, places
// nothing, and names and orders nothing. An object that only such
// placements name (listed only by -O) keeps its first placement of all.
// Needs the order of find_self_containing.
void dxf_tally::place_counted(merged* m) const {
  large_array<merged::object>& objects = m->objects;
  // Only what the drawing does not define is named and ordered by its first
  // placement: where it defines all it places, as most do, nothing changes.
  bool any_undefined = false;
  for (std::uint32_t o = 0; o < objects.size() && !any_undefined; o++) {
    any_undefined = objects[o].definition == none && objects[o].first_placement != UINT64_MAX;
  }
  if (!any_undefined) return;
  // 1: the object is reached; 2: it is listed as one that is reached.
  large_array<unsigned char> reached(objects.size(), 0);
  model_of_spellings(*m, [&](const merged::linked& c) { reached[c.object] = 1; });
  for (const merged::linked& c : m->model) reached[c.object] = 1;
  for (std::uint32_t o : m->order) {
    if ((reached[o] & 1) == 0) continue;
    for (const merged::linked& c : m->children(o)) reached[c.object] |= 1;
  }
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    if ((reached[o] & 1) != 0) reached[m->listed_as(o)] |= 2;
  }
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    if ((reached[o] & 2) == 0) continue;
    objects[o].first_placement = UINT64_MAX;
    objects[o].placed_spelling = none;
  }
  model_of_spellings(*m, [&](const merged::linked& c) {
    m->placed(c.object, c.spelling, c.first_placement);
  });
  for (const merged::linked& c : m->model) m->placed(c.object, c.spelling, c.first_placement);
  for (std::uint32_t o : m->order) {
    if ((reached[o] & 1) == 0) continue;
    for (const merged::linked& c : m->children(o)) {
      m->placed(c.object, c.spelling, c.first_placement);
    }
  }
}

// Blocks in the order of their first definitions, then names placed but
// never defined in the order of their first placements.
void dxf_tally::order_list(merged* m) const {
  large_array<merged::object>& objects = m->objects;
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    if (!objects[o].star &&
        (objects[o].definition != none || objects[o].first_placement != UINT64_MAX)) {
      m->listed.push_back(o);
    }
  }
  auto rank = [&](std::uint32_t o) {
    const merged::object& obj = objects[o];
    return obj.definition != none ? std::make_pair(0, std::uint64_t{obj.definition})
                                  : std::make_pair(1, obj.first_placement);
  };
  auto before = [&](std::uint32_t a, std::uint32_t b) { return rank(a) < rank(b); };
  // Blocks are most often defined before anything places them: in order.
  if (!std::is_sorted(m->listed.begin(), m->listed.end(), before)) {
    std::sort(m->listed.begin(), m->listed.end(), before);
  }
  for (std::uint32_t i = 0; i < m->listed.size(); i++) objects[m->listed[i]].list_index = i;
}

// The nesting as the shared flow takes it: layers decoded and merged as names
// are, values decoded with a block's ATTDEFs standing in for the tags a
// placement lacks.
void dxf_tally::hand_on_placements(const dxf_text_encoding& encoding, merged* m,
                                   drawing_placements* p) const {
  large_array<merged::object>& objects = m->objects;
  std::vector<std::uint32_t> layer_of(layer_spellings_.size());
  std::unordered_map<std::string, std::uint32_t> layer_by_key;
  p->layers.assign(1, placed_layer{"0"});
  layer_by_key.emplace("0", layer_zero);
  for (std::uint32_t i = 0; i < layer_spellings_.size(); i++) {
    const std::string& raw = layer_spellings_[i];
    std::string text =
        dxf_name_text(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), encoding);
    auto inserted = layer_by_key.emplace(dxf_name_key(text),
                                         static_cast<std::uint32_t>(p->layers.size()));
    if (inserted.second) p->layers.push_back({std::move(text)});
    layer_of[i] = inserted.first->second;
  }
  std::vector<bool> entered(p->layers.size());
  for (const layer_entry& e : layer_entries_) {
    std::uint32_t l = layer_of[e.layer];
    if (entered[l]) continue;  // the first entry of a name counts
    entered[l] = true;
    p->layers[l].frozen = e.frozen;
    p->layers[l].off = e.off;
  }

  std::vector<std::string> value_texts(value_spellings_.size());
  for (std::size_t i = 0; i < value_spellings_.size(); i++) {
    const std::string& raw = value_spellings_[i];
    value_texts[i] =
        dxf_name_text(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), encoding);
  }
  p->values.assign(1, {});
  std::unordered_map<std::string, std::uint32_t> values_by_text;
  std::unordered_map<std::uint64_t, std::uint32_t> resolved;
  auto values_of = [&](std::uint32_t o, std::uint32_t v) -> std::uint32_t {
    std::uint32_t d = objects[o].definition;
    std::uint32_t defaults = d == none ? no_values : definitions_[d].defaults;
    if (v == no_values && defaults == no_values) return no_values;
    std::uint64_t key = static_cast<std::uint64_t>(v) << 32 | defaults;
    auto found = resolved.find(key);
    if (found != resolved.end()) return found->second;
    const std::vector<std::uint32_t>& own = value_tuples_[v];
    const std::vector<std::uint32_t>& fallback = value_tuples_[defaults];
    std::vector<std::optional<std::string>> tuple(std::max(own.size(), fallback.size()));
    std::string text_key;
    bool any = false;
    for (std::size_t t = 0; t < tuple.size(); t++) {
      std::uint32_t id = t < own.size() ? own[t] : 0;
      if (id == 0 && t < fallback.size()) id = fallback[t];
      if (id != 0) tuple[t] = value_texts[id - 1];
      any = any || id != 0;
      // Each value with its length, so that no two tuples share a key.
      text_key += id == 0 ? std::string("-") : std::to_string(tuple[t]->size()) + ":" + *tuple[t];
    }
    if (!any) return no_values;
    auto inserted =
        values_by_text.emplace(text_key, static_cast<std::uint32_t>(p->values.size()));
    if (inserted.second) p->values.push_back(std::move(tuple));
    resolved.emplace(key, inserted.first->second);
    return inserted.first->second;
  };

  p->blocks.resize(objects.size());
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    placed_block& b = p->blocks[o];
    std::uint32_t as = m->listed_as(o);
    b.object = objects[as].star ? not_listed : objects[as].list_index;
    if (b.object == none) b.object = not_listed;
    b.opened = m->children(o).begin() != m->children(o).end();
    for (const merged::linked& c : m->children(o)) {
      b.holds.push_back({c.object, layer_of[c.layer], values_of(c.object, c.values), c.quantity,
                         c.first_placement});
    }
  }
  model_of_spellings(*m, [&](const merged::linked& c) {
    p->model.push_back({c.object, layer_zero, values_of(c.object, no_values), c.quantity,
                        c.first_placement});
  });
  for (const merged::linked& c : m->model) {
    p->model.push_back({c.object, layer_of[c.layer], values_of(c.object, c.values), c.quantity,
                        c.first_placement});
  }
  p->order.assign(m->order.begin(), m->order.end());
}

// Every block at every depth, whatever its layer: each object's quantity is
// its model-space placements plus, for every block that places it, that
// block's quantity times the placements within it.
void dxf_tally::flow_quantities_through(const merged& m, const drawing_placements& p,
                                        large_vector<dxf_object>* out) const {
  out->clear();
  for (std::uint32_t o : m.listed) {
    out->push_back({std::string(m.name_of(o, definitions_)), 0, m.objects[o].definition != none});
  }
  for (const listed_item& item : flow_quantities(p, layer_rules{}, assembly_mode::all, nullptr)) {
    dxf_object& object = (*out)[item.object];
    object.quantity = dxf_add_count(object.quantity, item.quantity);
  }
}

// The same quantities with no layers or values to tell placements apart:
// one quantity a block, flowed down from the holders first. What each step
// is done with goes before the next, since the names' own texts come last.
void dxf_tally::count_every_depth(merged* m, large_vector<dxf_object>* out) {
  const large_array<merged::object>& objects = m->objects;
  large_array<std::uint64_t> quantity(objects.size(), 0);
  model_of_spellings(*m, [&](const merged::linked& c) {
    quantity[c.object] = add_count(quantity[c.object], c.quantity);
  });
  for (const merged::linked& c : m->model) {
    quantity[c.object] = add_count(quantity[c.object], c.quantity);
  }
  for (std::uint32_t o : m->order) {
    if (quantity[o] == 0) continue;
    for (const merged::linked& c : m->children(o)) {
      quantity[c.object] = add_count(quantity[c.object], multiply_count(quantity[o], c.quantity));
    }
  }
  large_array<merged::linked>().swap(m->model);
  large_array<merged::linked>().swap(m->links);
  large_array<std::uint32_t>().swap(m->order);
  large_array<std::uint32_t>().swap(m->object_of);
  // The quantity of each object of the list, then the spelling that names
  // it, each before what it was made from goes.
  large_array<std::uint64_t> listed_quantity(m->listed.size(), 0);
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    if (quantity[o] == 0) continue;
    std::uint32_t as = m->listed_as(o);
    if (objects[as].star || objects[as].list_index == none) continue;
    std::uint64_t& listed = listed_quantity[objects[as].list_index];
    listed = add_count(listed, quantity[o]);
  }
  large_array<std::uint64_t>().swap(quantity);
  large_array<std::uint32_t> named_by(m->listed.size());
  std::vector<bool> defined(m->listed.size());
  for (std::size_t i = 0; i < m->listed.size(); i++) {
    const merged::object& obj = objects[m->listed[i]];
    named_by[i] = obj.definition != none        ? definitions_[obj.definition].name
                  : obj.placed_spelling != none ? obj.placed_spelling
                                                : obj.any_spelling;
    defined[i] = obj.definition != none;
  }
  large_array<merged::object>().swap(m->objects);
  large_array<std::uint32_t>().swap(m->listed);
  large_array<definition>().swap(definitions_);
  out->clear();
  out->reserve(named_by.size());
  for (std::size_t i = 0; i < named_by.size(); i++) {
    out->push_back({std::string(m->text(named_by[i])), listed_quantity[i], defined[i]});
  }
  large_array<spelling>().swap(spellings_);
  names_ = name_arena();
}

bool dxf_tally::objects(const dxf_text_encoding& encoding, large_vector<dxf_object>* out,
                        drawing_placements* placements, std::string* self_containing) {
  merged m;
  // No spelling is looked up again, and nothing more is added.
  large_array<std::uint64_t>().swap(table_);
  spellings_.shrink_to_fit();
  definitions_.shrink_to_fit();
  children_.shrink_to_fit();
  decode_spellings(encoding, &m);
  merge_spellings(&m);
  resolve_anonymous_copies(&m);
  link_nesting(&m);
  if (!find_self_containing(&m, self_containing)) return false;
  place_counted(&m);
  order_list(&m);
  if (placements == nullptr) {
    count_every_depth(&m, out);
    return true;
  }
  hand_on_placements(encoding, &m, placements);
  flow_quantities_through(m, *placements, out);
  return true;
}
