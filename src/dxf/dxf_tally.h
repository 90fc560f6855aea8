// What a DXF drawing's read gathers about its blocks, and the counts that
// follow from it once the read is done.
//
// During the read, names are kept as the raw bytes the file spells them in,
// each distinct spelling once; placements are added to the name (model
// space) or to the definition being read (a block within a block). When the
// read is done, each spelling is decoded once, spellings that decode to the
// same name (a to z folded) become one object, and the quantity of each
// object is its model-space placements plus, for every block that places
// it, that block's quantity times the placements within it. A block whose
// name starts with '*', or R12's $MODEL_SPACE and $PAPER_SPACE (any case), is
// not an object and is not descended into; but where the drawing's block
// records say that such a block is the copy of a named one (the anonymous
// copies of dynamic blocks: the AcDbBlockRepBTag data of the copy's record
// holds the handle of the named block's record), its placements count as
// the named block's, and what its own definition places counts too, as
// that placement shows it. An external reference counts by its name and is
// not descended into. Memory grows with the distinct names and the distinct
// placements within blocks, never with the number of placements.
#ifndef TARVELD_DXF_TALLY_H
#define TARVELD_DXF_TALLY_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <unordered_map>
#include <vector>

#include "drawing/placements.h"
#include "dxf/dxf_names.h"
#include "platform/flat_index.h"
#include "platform/memory.h"

// The block-type flags of a block definition that make it an external reference.
constexpr unsigned dxf_xref_flags = 4 | 8;

// A definition that is not recorded: its placements count for nothing.
constexpr std::uint32_t dxf_no_definition = 0xFFFFFFFF;

// The hash of a name's raw bytes: every byte moves every bit, so that names
// that share all but a byte (numbered parts, a common prefix) spread over a
// table by any of its bits.
inline std::uint64_t dxf_name_hash(const unsigned char* raw, std::size_t n);

// Adds, saturating at the largest 64-bit count rather than wrapping.
inline std::uint64_t dxf_add_count(std::uint64_t a, std::uint64_t b) {
  return add_count(a, b);
}
inline std::uint64_t dxf_multiply_count(std::uint64_t a, std::uint64_t b) {
  return multiply_count(a, b);
}
// What an INSERT of a grid of columns by rows places: a count below 2
// places one.
inline std::uint64_t dxf_grid_placements(long long columns, long long rows) {
  if (columns <= 1 && rows <= 1) return 1;
  return multiply_count(columns > 1 ? static_cast<std::uint64_t>(columns) : 1,
                        rows > 1 ? static_cast<std::uint64_t>(rows) : 1);
}

struct dxf_object {
  std::string name;        // UTF-8, as the first definition (or first placement) spells it
  std::uint64_t quantity;  // saturates at the largest 64-bit count
  bool defined;            // the drawing defines the block
};

class dxf_tally {
 public:
  // The id of a spelling, the same for the same bytes, new for new ones.
  std::uint32_t name_id(const unsigned char* raw, std::size_t n) {
    return name_id(raw, n, dxf_name_hash(raw, n));
  }
  // The same, given the spelling's dxf_name_hash.
  std::uint32_t name_id(const unsigned char* raw, std::size_t n, std::uint64_t hash);
  // Readies the table for a name_id of the spelling of this dxf_name_hash a
  // few calls on, so that a run of names is looked up without waiting on
  // memory for each in turn.
  void expect_hash(std::uint64_t hash) const;
  // The most slots a lookup of a spelling held has to look at.
  std::size_t longest_probe() const;

  // A block definition of the name with the block-type flags. Returns the
  // definition to place within, or dxf_no_definition when the same spelling
  // was defined before (the first definition counts; a later one is read
  // past).
  std::uint32_t define(std::uint32_t name, unsigned flags);
  // n placements of the name in model space, on layer 0 with no values.
  void place_in_model(std::uint32_t name, std::uint64_t n);
  // n placements of the name within a definition, on layer 0 with no values.
  void place_in_block(std::uint32_t within, std::uint32_t name, std::uint64_t n);
  // Definitions and placements so far: the number of the last one.
  std::uint64_t events() const { return events_; }
  // For placements taken in a run, on layer 0 with no values: as the two
  // above, numbered event (which must lie past events() as it stood before
  // the run); then set_events to the run's last number.
  void place_in_model_at(std::uint32_t name, std::uint64_t n, std::uint64_t event);
  void place_in_block_at(std::uint32_t within, std::uint32_t name, std::uint64_t n,
                         std::uint64_t event);
  void set_events(std::uint64_t last) { events_ = last; }
  // The same on a layer (layer_id) with values (values_id).
  void place_in_model(std::uint32_t name, std::uint32_t layer, std::uint32_t values,
                      std::uint64_t n) {
    if (layer == layer_zero && values == no_values) return place_in_model(name, n);
    place_apart_in_model(name, layer, values, n);
  }
  void place_in_block(std::uint32_t within, std::uint32_t name, std::uint32_t layer,
                      std::uint32_t values, std::uint64_t n) {
    if (layer == layer_zero && values == no_values) return place_in_block(within, name, n);
    place_apart_in_block(within, name, layer, values, n);
  }

  // The id of a layer's spelling; "0" is layer_zero.
  std::uint32_t layer_id(const unsigned char* raw, std::size_t n);
  // An entry of the layer table: its flags (70) and colour (62).
  void add_layer_entry(std::uint32_t layer, long long flags, long long colour);
  // The id of the raw values of the tags asked for (none where the
  // placement carries no such attribute); all none is no_values.
  std::uint32_t values_id(const std::vector<std::optional<std::string>>& raw);
  // The values of a definition's ATTDEFs, for placements that lack a tag.
  void set_defaults(std::uint32_t within, std::uint32_t values);
  // An entry of the block-record table: its handle, its name, and the handle
  // of the block record it is an anonymous copy of (0 for none).
  void add_block_record(std::uint64_t handle, std::uint32_t name, std::uint64_t copy_of);

  // The objects: blocks in the order of their first definitions, then names
  // placed but never defined in the order of their first placements; and
  // what each places, with the objects indexed in that order. False, with
  // *self_containing set to the name of a block that contains itself
  // (directly or through others), when one does. With placements nullptr
  // only the objects are made, each with its quantity at every depth. The
  // tally is spent by it: what it gathered is let go as the steps are done
  // with it, and nothing else may be asked of it after.
  bool objects(const dxf_text_encoding& encoding, large_vector<dxf_object>* out,
               drawing_placements* placements, std::string* self_containing);

 private:
  void place_apart_in_model(std::uint32_t name, std::uint32_t layer, std::uint32_t values,
                            std::uint64_t n);
  void place_apart_in_block(std::uint32_t within, std::uint32_t name, std::uint32_t layer,
                            std::uint32_t values, std::uint64_t n);
  struct merged;
  void decode_spellings(const dxf_text_encoding& encoding, merged* m);
  void merge_spellings(merged* m) const;
  void resolve_anonymous_copies(merged* m) const;
  void link_nesting(merged* m);
  bool find_self_containing(merged* m, std::string* self_containing) const;
  void place_counted(merged* m) const;
  void order_list(merged* m) const;
  void hand_on_placements(const dxf_text_encoding& encoding, merged* m,
                          drawing_placements* placements) const;
  void flow_quantities_through(const merged& m, const drawing_placements& placements,
                               large_vector<dxf_object>* out) const;
  void count_every_depth(merged* m, large_vector<dxf_object>* out);
  // Calls f with each placement in model space on layer 0 without values,
  // as a link of merged, one for each spelling placed so.
  template <typename each_link>
  void model_of_spellings(const merged& m, const each_link& f) const;

  struct spelling {
    const unsigned char* raw;  // in names_
    std::uint32_t size;
    std::uint32_t definition = dxf_no_definition;
    std::uint64_t model_quantity = 0;
    std::uint64_t first_model_placement = UINT64_MAX;  // the event number
  };
  struct child {
    std::uint32_t name;
    std::uint32_t next;  // the definition's next child, in the order first placed
    std::uint64_t quantity;
    std::uint64_t first_placement;  // the event number
    std::uint32_t layer = layer_zero;
    std::uint32_t values = no_values;
  };
  // Definitions are numbered in the order the drawing makes them, which is
  // the order of their events: the number orders them.
  // 20 bytes, as there may be millions.
  struct definition {
    std::uint32_t name;
    std::uint16_t flags;  // the block-type bits asked for lie below bit 16
    // The children in its chain, counted up to few_children + 1.
    std::uint16_t children;
    std::uint32_t first_child;  // into children_; none: no child
    std::uint32_t last_child;
    std::uint32_t defaults = no_values;
  };
  // Model-space placements on a layer other than 0 or with values.
  struct model_placement {
    std::uint32_t name, layer, values;
    std::uint64_t quantity;
    std::uint64_t first_placement;
  };
  struct layer_entry {
    std::uint32_t layer;
    bool frozen, off;
  };
  struct block_record {
    std::uint64_t handle;
    std::uint32_t name;
    std::uint64_t copy_of;
  };

  void grow_table();

  // The spellings' bytes, in blocks that never move, each as large as all
  // before it up to large_area_from: a million names take a few dozen
  // blocks, the large ones in large pages.
  class name_arena {
   public:
    name_arena() = default;
    ~name_arena();
    name_arena(name_arena&& o) noexcept { swap(o); }
    name_arena& operator=(name_arena&& o) noexcept {
      swap(o);
      return *this;
    }
    const unsigned char* keep(const unsigned char* raw, std::size_t n);

   private:
    void swap(name_arena& o) noexcept;
    struct block {
      unsigned char* bytes;
      std::size_t size;
    };
    std::vector<block> blocks_;
    std::size_t used_ = 0, size_ = 0, kept_ = 0;
  };

  name_arena names_;
  large_array<spelling> spellings_;
  large_array<std::uint64_t> table_;  // open addressing: see table_entry in the .cc
  large_array<definition> definitions_;
  // What the definitions place, each definition's a chain through next.
  large_array<child> children_;
  void add_child(std::uint32_t within, const child& c);
  // The child entry of each (definition, name) pair on layer 0 without
  // values, for the definitions of more than few_children: a block of few
  // is searched along its chain, as most blocks are.
  static constexpr std::uint32_t few_children = 8;
  static std::uint64_t child_key(std::uint32_t within, std::uint32_t name) {
    return (static_cast<std::uint64_t>(within) << 32) | name;
  }
  flat_index<std::uint64_t, std::hash<std::uint64_t>> child_index_;
  std::vector<block_record> block_records_;
  large_array<model_placement> model_placements_;
  // The model placement or child entry of each (name or definition, name,
  // layer, values), for those not on layer 0 without values.
  struct placed_key {
    std::uint32_t within, name, layer, values;
    bool operator==(const placed_key& o) const {
      return within == o.within && name == o.name && layer == o.layer && values == o.values;
    }
  };
  struct placed_hash {
    std::size_t operator()(const placed_key& k) const;
  };
  flat_index<placed_key, placed_hash> placed_index_;
  std::vector<std::string> layer_spellings_{"0"};
  std::unordered_map<std::string, std::uint32_t> layer_index_{{"0", layer_zero}};
  std::uint32_t last_layer_ = layer_zero;
  std::vector<layer_entry> layer_entries_;
  // Raw values and the tuples of them: 0 for none, else the value's id + 1.
  std::vector<std::string> value_spellings_;
  std::unordered_map<std::string, std::uint32_t> value_index_;
  std::vector<std::vector<std::uint32_t>> value_tuples_{{}};
  std::unordered_map<std::string, std::uint32_t> tuple_index_;
  std::vector<std::uint32_t> tuple_scratch_;
  // The tuple of each value alone, for runs of one tag; none where not made.
  large_array<std::uint32_t> tuple_of_value_;
  std::uint64_t events_ = 0;  // definitions and placements so far, numbering them
};

namespace dxf_hash_detail {
inline std::uint64_t load(const unsigned char* p, std::size_t n) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}
// The finish of MurmurHash3: each input bit flips each output bit with a
// chance of about one half.
inline std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}
}  // namespace dxf_hash_detail

// Words of 8 bytes, and the last 1 to 8 bytes in loads of fixed sizes (which
// overlap), so that no load has a size known only at run time.
inline std::uint64_t dxf_name_hash(const unsigned char* raw, std::size_t n) {
  using dxf_hash_detail::load;
  using dxf_hash_detail::mix;
  std::uint64_t h = 0x9E3779B97F4A7C15ull * (n + 1);
  std::size_t i = 0;
  for (; i + 8 < n; i += 8) h = mix(h ^ load(raw + i, 8));
  std::uint64_t last = 0;
  if (n >= 8) {
    last = load(raw + n - 8, 8);
  } else if (n >= 4) {
    last = load(raw, 4) | (load(raw + n - 4, 4) << 32);
  } else if (n > 0) {
    last = raw[0] | (static_cast<std::uint64_t>(raw[n / 2]) << 8) |
           (static_cast<std::uint64_t>(raw[n - 1]) << 16);
  }
  return mix(h ^ last);
}

#endif  // TARVELD_DXF_TALLY_H
