// The DXF count over a drawing that the input gives, handed over in blocks
// whose sizes the input chooses. The input: two bytes that seed the block
// sizes and the block at which a third read gives up, then the drawing.
// Whatever the drawing, the count must end in a result or a failure, never
// both, and the same one for the drawing whole and for the drawing cut into
// blocks; a read given up must end it as given up, unless the drawing was
// read to its end before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawing/placements.h"
#include "dxf/dxf_count.h"
#include "dxf_files.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "dxf_fuzzer: %s\n", what);
    std::abort();
  }
}

bool same(const dxf_count_result& a, const dxf_count_result& b) {
  if (a.outcome != b.outcome || a.failure != b.failure || a.missing_eof != b.missing_eof ||
      a.objects.size() != b.objects.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.objects.size(); i++) {
    const dxf_object& x = a.objects[i];
    const dxf_object& y = b.objects[i];
    if (x.name != y.name || x.quantity != y.quantity || x.defined != y.defined) return false;
  }
  return true;
}

void check_one_outcome(const dxf_count_result& r) {
  switch (r.outcome) {
    case dxf_outcome::counted:
      check(r.failure.empty(), "counted, with a failure");
      break;
    case dxf_outcome::unreadable:
      check(!r.failure.empty(), "unreadable, without a failure");
      check(r.objects.empty() && !r.missing_eof, "unreadable, with counts");
      break;
    case dxf_outcome::given_up:
      check(r.failure.empty() && r.objects.empty(), "given up, with counts or a failure");
      break;
  }
}

// Block sizes from 1 to a limit that the seed picks, in a run that the seed
// starts: sizes that cut every token somewhere, and big ones.
std::vector<std::size_t> block_sizes(unsigned seed, std::size_t total) {
  static const std::size_t limits[] = {1, 2, 7, 64, 130, 1000, 70000};
  std::size_t limit = limits[seed % 7];
  std::uint32_t state = seed * 2654435761u + 1;
  std::vector<std::size_t> sizes;
  std::size_t covered = 0;
  while (covered < total && sizes.size() < 4096) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    std::size_t n = 1 + state % limit;
    sizes.push_back(n);
    covered += n;
  }
  return sizes;
}

// With attribute values and layers kept, the same objects: each listed by
// every (object, values) in all modes that, with no layer rules, add up to
// its count; and under any rules and mode no item more than that.
void check_kept_placements(const std::string& drawing, unsigned seed,
                           const dxf_count_result& whole) {
  dxf_count_options options;
  options.tags = {"TAG", "a"};
  options.layers = true;
  dxf_memory_source source(drawing);
  dxf_count_result kept = count_dxf(&source, options);
  check_one_outcome(kept);
  if (kept.outcome != dxf_outcome::counted || whole.outcome != dxf_outcome::counted) return;
  check(kept.objects.size() == whole.objects.size(), "the options changed the objects");
  std::vector<std::uint64_t> sums(kept.objects.size());
  std::vector<listed_item> all =
      flow_quantities(kept.placements, layer_rules{}, assembly_mode::all, nullptr);
  std::unordered_map<std::uint64_t, std::uint64_t> all_quantity;
  for (const listed_item& item : all) {
    check(item.object < sums.size() && item.values < kept.placements.values.size(),
          "an item outside the tables");
    sums[item.object] = add_count(sums[item.object], item.quantity);
    all_quantity[static_cast<std::uint64_t>(item.object) << 32 | item.values] = item.quantity;
  }
  for (std::size_t i = 0; i < sums.size(); i++) {
    check(kept.objects[i].name == whole.objects[i].name, "the options changed a name");
    check(sums[i] == whole.objects[i].quantity, "the values do not add up to the count");
  }
  layer_rules rules;
  rules.visible_only = (seed & 1) != 0;
  if (seed & 2) rules.patterns = {"!*A*"};
  auto priced = [&](std::uint32_t object, std::uint32_t values) {
    return ((object + values + seed) & 4) != 0;
  };
  for (assembly_mode mode :
       {assembly_mode::all, assembly_mode::top, assembly_mode::parts, assembly_mode::kits}) {
    for (const listed_item& item : flow_quantities(kept.placements, rules, mode, priced)) {
      auto in_all = all_quantity.find(static_cast<std::uint64_t>(item.object) << 32 | item.values);
      check(in_all != all_quantity.end(), "a rule listed an item that all does not");
      check(item.quantity <= in_all->second, "a rule made an item more");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  unsigned seed = data[0] | (data[1] << 8);
  std::string drawing(reinterpret_cast<const char*>(data + 2), size - 2);

  dxf_memory_source whole_source(drawing);
  dxf_count_result whole = count_dxf(&whole_source);
  check_one_outcome(whole);
  check(whole.outcome != dxf_outcome::given_up, "given up, though no read failed");
  check_kept_placements(drawing, seed, whole);

  std::vector<std::size_t> sizes = block_sizes(seed, drawing.size());
  dxf_memory_source cut_source(drawing, sizes);
  dxf_count_result cut = count_dxf(&cut_source);
  check_one_outcome(cut);
  check(same(whole, cut), "the blocks changed the count");

  long give_up_at = static_cast<long>((seed >> 3) % (sizes.size() + 2));
  dxf_memory_source failing_source(drawing, sizes, give_up_at);
  dxf_count_result failing = count_dxf(&failing_source);
  check_one_outcome(failing);
  check(failing.outcome == dxf_outcome::given_up || same(failing, whole),
        "a read given up did not end the count");
  return 0;
}
