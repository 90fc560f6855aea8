// What a drawing places and where, kept past the count: each placement's
// block, layer and attribute values, in model space and within each block.
// The quantities flow through the nesting afterwards, once the rules that
// choose what is listed (layers, the assembly mode, and for kits the prices)
// are known. Memory grows with the distinct blocks, layers, values and
// placements within blocks, never with the number of placements.
#ifndef TARVELD_PLACEMENTS_H
#define TARVELD_PLACEMENTS_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Adds and multiplies, saturating at the largest 64-bit count rather than
// wrapping: whatever the order of the sums, a count is min(exact, largest).
// Inline: every placement adds one.
inline std::uint64_t add_count(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
inline std::uint64_t multiply_count(std::uint64_t a, std::uint64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Layer 0, the layer a placement within a block takes its holder's from.
constexpr std::uint32_t layer_zero = 0;
// The values of a placement that carries none of the tags.
constexpr std::uint32_t no_values = 0;
// A block that is not listed as any object.
constexpr std::uint32_t not_listed = 0xFFFFFFFF;

struct placed_layer {
  std::string name;  // UTF-8
  bool frozen = false;
  bool off = false;
};

struct placement {
  std::uint32_t block;     // index into drawing_placements::blocks
  std::uint32_t layer;     // index into drawing_placements::layers
  std::uint32_t values;    // index into drawing_placements::values
  std::uint64_t quantity;  // at least 1
  std::uint64_t first;     // the event number of the first such placement in the file
};

struct placed_block {
  std::uint32_t object = not_listed;  // the object of the list it counts as
  bool opened = false;                // what it holds counts (not an external reference)
  std::vector<placement> holds;
};

struct drawing_placements {
  std::vector<placed_block> blocks;
  // The blocks with every holder before what it holds.
  std::vector<std::uint32_t> order;
  std::vector<placement> model;
  std::vector<placed_layer> layers;  // layers[layer_zero] is "0"
  // values[v][t]: the value of the t-th tag asked for, or none when the
  // placement carries no such attribute; values[no_values] has none at all.
  std::vector<std::vector<std::optional<std::string>>> values;
};

// How assemblies count: every block at every depth; what model space places;
// the blocks that hold nothing counted; the priced blocks whole and the
// unpriced ones opened.
enum class assembly_mode { all, top, parts, kits };

struct layer_rules {
  // Include and exclude ('!') patterns; empty: every layer passes.
  std::vector<std::string> patterns;
  bool visible_only = false;  // frozen and off layers do not count
};

// Whether the layer's name passes the patterns: it matches one of the
// including patterns (or there are none) and none of the excluding ones.
// '*' stands for any characters, '?' for one; letters compare a to z folded.
bool layer_passes(std::string_view layer, const std::vector<std::string>& patterns);

// What the run asks of a drawing that keeps its nesting: -A, -L and -V, -N.
struct cad_rules {
  std::vector<std::string> tags;
  layer_rules layers;
  bool patterns_given = false;  // -L, even with no pattern
  assembly_mode mode = assembly_mode::all;
  // Whether the layers are read: -L or -V.
  bool reads_layers() const { return patterns_given || layers.visible_only; }
  // Whether any of them was given.
  bool any() const { return !tags.empty() || reads_layers() || mode != assembly_mode::all; }
};

// The item text of a block placed with values: "NAME [v1, v2]", an absent
// value as empty; just the name when every value is absent.
std::string item_text(const std::string& name,
                      const std::vector<std::optional<std::string>>& values);

struct listed_item {
  std::uint32_t object;
  std::uint32_t values;
  std::uint64_t quantity;  // at least 1
};

// Whether the object with the values has a price (kits).
using priced_test = std::function<bool(std::uint32_t object, std::uint32_t values)>;

// The quantities the rules list, by object in ascending index and within an
// object by values in the order first placed. A placement exists when its
// layer (a placement on layer 0 within a block: its holder's) passes the
// rules and its holder exists; one on a frozen layer holds nothing that
// exists; one on a layer that is off is not listed but what it holds is.
// priced is asked only in kits mode.
std::vector<listed_item> flow_quantities(const drawing_placements& p, const layer_rules& rules,
                                         assembly_mode mode, const priced_test& priced);

// Every (object, values) placed anywhere, whatever the rules, in the order
// of flow_quantities.
std::vector<listed_item> placed_items(const drawing_placements& p);

#endif  // TARVELD_PLACEMENTS_H
