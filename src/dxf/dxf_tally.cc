#include "dxf/dxf_tally.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t none = 0xFFFFFFFF;

std::uint64_t word_at(const unsigned char* p, std::size_t n) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}

// Blocks of the name arena; a longer name has a block of its own.
constexpr std::size_t arena_block_size = 64 * 1024;

// Names of blocks that are not objects: '*' names (model and paper space,
// dimensions, hatches, anonymous groups) and R12's two layout blocks.
bool is_layout_or_anonymous(const std::string& key) {
  return (!key.empty() && key[0] == '*') || key == "$MODEL_SPACE" || key == "$PAPER_SPACE";
}

}  // namespace

std::uint64_t dxf_add_count(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t dxf_multiply_count(std::uint64_t a, std::uint64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

void dxf_tally::grow_table() {
  std::vector<std::uint32_t> bigger(table_.empty() ? 64 : table_.size() * 2, 0);
  std::size_t mask = bigger.size() - 1;
  for (std::uint32_t id = 0; id < spellings_.size(); id++) {
    std::size_t slot = spellings_[id].hash & mask;
    while (bigger[slot] != 0) slot = (slot + 1) & mask;
    bigger[slot] = id + 1;
  }
  table_.swap(bigger);
}

const unsigned char* dxf_tally::name_arena::keep(const unsigned char* raw, std::size_t n) {
  if (size_ - used_ < n) {
    std::size_t size = n > arena_block_size ? n : arena_block_size;
    blocks_.emplace_back(new unsigned char[size]);
    used_ = 0;
    size_ = size;
  }
  unsigned char* kept = blocks_.back().get() + used_;
  if (n > 0) std::memcpy(kept, raw, n);
  used_ += n;
  return kept;
}

std::uint32_t dxf_tally::name_id(const unsigned char* raw, std::size_t n) {
  if ((spellings_.size() + 1) * 2 > table_.size()) grow_table();
  std::uint64_t h = dxf_name_hash(raw, n);
  std::uint64_t first = word_at(raw, n < 8 ? n : 8);
  std::size_t mask = table_.size() - 1;
  std::size_t slot = h & mask;
  for (;; slot = (slot + 1) & mask) {
    std::uint32_t entry = table_[slot];
    if (entry == 0) break;
    const spelling& s = spellings_[entry - 1];
    if (s.hash == h && s.size == n && s.first == first &&
        (n <= 8 || std::memcmp(s.raw + 8, raw + 8, n - 8) == 0)) {
      return entry - 1;
    }
  }
  spelling s;
  s.raw = names_.keep(raw, n);
  s.size = static_cast<std::uint32_t>(n);
  s.hash = h;
  s.first = first;
  spellings_.push_back(s);
  std::uint32_t id = static_cast<std::uint32_t>(spellings_.size() - 1);
  table_[slot] = id + 1;
  return id;
}

std::size_t dxf_tally::longest_probe() const {
  std::size_t longest = 0;
  std::size_t mask = table_.size() - 1;
  for (std::size_t slot = 0; slot < table_.size(); slot++) {
    if (table_[slot] == 0) continue;
    std::size_t home = spellings_[table_[slot] - 1].hash & mask;
    std::size_t probe = ((slot - home) & mask) + 1;
    if (probe > longest) longest = probe;
  }
  return longest;
}

std::uint32_t dxf_tally::define(std::uint32_t name, unsigned flags) {
  events_++;
  if (spellings_[name].definition != dxf_no_definition) return dxf_no_definition;
  std::uint32_t d = static_cast<std::uint32_t>(definitions_.size());
  definitions_.push_back({name, flags, events_, {}});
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
  std::uint64_t key = (static_cast<std::uint64_t>(within) << 32) | name;
  auto found = child_index_.find(key);
  std::vector<child>& children = definitions_[within].children;
  if (found == child_index_.end()) {
    child_index_.emplace(key, static_cast<std::uint32_t>(children.size()));
    children.push_back({name, n, event});
  } else {
    child& c = children[found->second];
    c.quantity = dxf_add_count(c.quantity, n);
  }
}

void dxf_tally::add_block_record(std::uint64_t handle, std::uint32_t name, std::uint64_t copy_of) {
  block_records_.push_back({handle, name, copy_of});
}

bool dxf_tally::objects(const dxf_text_encoding& encoding, std::vector<dxf_object>* out,
                        std::string* self_containing) const {
  struct object {
    std::uint32_t definition = none;  // the first definition of any of its spellings
    bool star = false;
    std::uint32_t stands_for = none;  // the named block a '*' block is a copy of
    std::uint64_t quantity = 0;
    std::uint64_t first_placement = UINT64_MAX;
    std::uint32_t placed_spelling = none;  // the spelling of the first placement
    std::uint32_t any_spelling = none;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> children;  // object, quantity
    std::uint32_t parents = 0;
  };
  std::vector<object> objects;
  std::vector<std::uint32_t> object_of(spellings_.size());
  std::vector<std::string> texts(spellings_.size());
  std::unordered_map<std::string, std::uint32_t> by_key;
  code_page_converters converters;
  for (std::uint32_t i = 0; i < spellings_.size(); i++) {
    const spelling& s = spellings_[i];
    texts[i] = dxf_name_text(s.raw, s.size, encoding, &converters);
    std::string key = dxf_name_key(texts[i]);
    auto inserted = by_key.emplace(key, static_cast<std::uint32_t>(objects.size()));
    if (inserted.second) {
      objects.emplace_back();
      objects.back().star = is_layout_or_anonymous(key);
      objects.back().any_spelling = i;
    }
    std::uint32_t o = inserted.first->second;
    object_of[i] = o;
    std::uint32_t d = s.definition;
    if (d != none &&
        (objects[o].definition == none ||
         definitions_[d].defined_at < definitions_[objects[o].definition].defined_at)) {
      objects[o].definition = d;
    }
  }

  // Anonymous copies of named blocks, through the handles of their records.
  std::unordered_map<std::uint64_t, std::uint32_t> record_name;
  for (const block_record& r : block_records_) record_name.emplace(r.handle, r.name);
  for (const block_record& r : block_records_) {
    auto target = record_name.find(r.copy_of);
    if (r.copy_of == 0 || target == record_name.end()) continue;
    object& copy = objects[object_of[r.name]];
    std::uint32_t t = object_of[target->second];
    if (copy.star && !objects[t].star && copy.stands_for == none) copy.stands_for = t;
  }
  // A copy keeps its own place in the flow, with the contents of its own
  // definition (what that placement shows), and is listed as its block.
  auto counted_as = [&](std::uint32_t name) {
    const object& o = objects[object_of[name]];
    return o.star && o.stands_for == none ? none : object_of[name];
  };
  auto placed = [&](std::uint32_t o, std::uint32_t name, std::uint64_t event) {
    if (objects[o].stands_for != none) o = objects[o].stands_for;
    if (event < objects[o].first_placement) {
      objects[o].first_placement = event;
      objects[o].placed_spelling = object_of[name] == o ? name : none;
    }
  };

  for (std::uint32_t i = 0; i < spellings_.size(); i++) {
    if (spellings_[i].first_model_placement == UINT64_MAX) continue;
    std::uint32_t o = counted_as(i);
    if (o == none) continue;
    objects[o].quantity = dxf_add_count(objects[o].quantity, spellings_[i].model_quantity);
    placed(o, i, spellings_[i].first_model_placement);
  }
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    object& parent = objects[o];
    if ((parent.star && parent.stands_for == none) || parent.definition == none) continue;
    const definition& d = definitions_[parent.definition];
    if ((d.flags & dxf_xref_flags) != 0) continue;
    for (const child& c : d.children) {
      std::uint32_t e = counted_as(c.name);
      if (e == none) continue;
      parent.children.push_back({e, c.quantity});
      objects[e].parents++;
      placed(e, c.name, c.first_placement);
    }
  }

  // Quantities flow from each block to those it places, parents first.
  std::vector<std::uint32_t> ready;
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    if (objects[o].parents == 0) ready.push_back(o);
  }
  std::size_t done = 0;
  while (!ready.empty()) {
    std::uint32_t o = ready.back();
    ready.pop_back();
    done++;
    for (const auto& c : objects[o].children) {
      object& e = objects[c.first];
      e.quantity = dxf_add_count(e.quantity, dxf_multiply_count(objects[o].quantity, c.second));
      if (--e.parents == 0) ready.push_back(c.first);
    }
  }
  auto name_of = [&](std::uint32_t o) -> const std::string& {
    const object& obj = objects[o];
    if (obj.definition != none) return texts[definitions_[obj.definition].name];
    return texts[obj.placed_spelling != none ? obj.placed_spelling : obj.any_spelling];
  };
  if (done < objects.size()) {
    // Every block left has a parent left. Walking up from the first one
    // defined must come round to a block again: that block contains itself.
    std::vector<std::vector<std::uint32_t>> parents_left(objects.size());
    for (std::uint32_t o = 0; o < objects.size(); o++) {
      if (objects[o].parents == 0) continue;
      for (const auto& c : objects[o].children) {
        if (objects[c.first].parents != 0) parents_left[c.first].push_back(o);
      }
    }
    std::uint32_t start = none;
    for (std::uint32_t o = 0; o < objects.size(); o++) {
      if (objects[o].parents == 0 || objects[o].definition == none) continue;
      if (start == none || definitions_[objects[o].definition].defined_at <
                               definitions_[objects[start].definition].defined_at) {
        start = o;
      }
    }
    std::vector<std::uint32_t> seen_at(objects.size(), none);
    std::vector<std::uint32_t> path;
    std::uint32_t o = start;
    while (seen_at[o] == none) {
      seen_at[o] = static_cast<std::uint32_t>(path.size());
      path.push_back(o);
      o = parents_left[o].front();
    }
    std::uint32_t first = o;
    for (std::size_t i = seen_at[o]; i < path.size(); i++) {
      if (definitions_[objects[path[i]].definition].defined_at <
          definitions_[objects[first].definition].defined_at) {
        first = path[i];
      }
    }
    *self_containing = name_of(first);
    return false;
  }

  std::vector<std::uint32_t> listed;
  for (std::uint32_t o = 0; o < objects.size(); o++) {
    if (!objects[o].star &&
        (objects[o].definition != none || objects[o].first_placement != UINT64_MAX)) {
      listed.push_back(o);
    }
  }
  auto rank = [&](std::uint32_t o) {
    const object& obj = objects[o];
    return obj.definition != none ? std::make_pair(0, definitions_[obj.definition].defined_at)
                                  : std::make_pair(1, obj.first_placement);
  };
  std::sort(listed.begin(), listed.end(),
            [&](std::uint32_t a, std::uint32_t b) { return rank(a) < rank(b); });
  for (const object& copy : objects) {
    if (copy.stands_for == none) continue;
    object& named = objects[copy.stands_for];
    named.quantity = dxf_add_count(named.quantity, copy.quantity);
  }
  out->clear();
  for (std::uint32_t o : listed) {
    out->push_back({name_of(o), objects[o].quantity, objects[o].definition != none});
  }
  return true;
}
