// The DXF count over a drawing that the input gives, handed over in blocks
// whose sizes the input chooses. The input: two bytes that seed the block
// sizes and the block at which a read gives up, then the drawing.
// Whatever the drawing, the count must end in a result or a failure, never
// both. A counted drawing lists names that are UTF-8 text (no control
// character, no U+0000), each name once by its key, the defined objects
// before the undefined ones; where the plain count of the tests
// (tests/dxf_reference_count.h) is sure of an ASCII drawing, the names,
// quantities and the missing 0 EOF are its, and a drawing it refuses is
// refused. The drawing cut into blocks counts the same as whole, unless a
// read is given up before its end: then the count ends as given up. Its
// groups, read by each search of the lines this processor has, stepped over
// to each code 0 where only code 0 is wanted and past the code 0s that need
// not be seen, are those of the plainest search reading every group.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawing/placements.h"
#include "dxf/dxf_count.h"
#include "dxf/dxf_names.h"
#include "dxf_files.h"
#include "dxf_reference_count.h"
#include "tarveld/utf8.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "dxf_fuzzer: %s\n", what);
    std::abort();
  }
}

// Hands the drawing over in blocks of the sizes given (all of it at once
// when none are), giving up instead of block give_up_at. The blocks are
// taken from one buffer that is poisoned before each: a reader that keeps a
// block's bytes past the next call reads other bytes and counts otherwise.
class slices : public block_source {
 public:
  slices(const std::string& bytes, const std::vector<std::size_t>* sizes, long give_up_at)
      : bytes_(bytes), sizes_(sizes), give_up_at_(give_up_at) {}
  block_status next(const unsigned char** data, std::size_t* size) override {
    if (!buffer_.empty()) std::memset(buffer_.data(), 0xEE, buffer_.size());
    if (blocks_ == give_up_at_) return block_status::given_up;
    if (at_ == bytes_.size()) return block_status::end;
    std::size_t n = bytes_.size() - at_;
    if (sizes_ == nullptr) {
      // The whole drawing at once needs no copy: nothing follows it.
      *data = reinterpret_cast<const unsigned char*>(bytes_.data());
    } else {
      std::size_t want = (*sizes_)[static_cast<std::size_t>(blocks_) % sizes_->size()];
      if (want < n) n = want;
      if (buffer_.size() < n) buffer_.resize(n);
      std::memcpy(buffer_.data(), bytes_.data() + at_, n);
      *data = buffer_.data();
    }
    *size = n;
    at_ += n;
    blocks_++;
    return block_status::bytes;
  }

 private:
  const std::string& bytes_;
  const std::vector<std::size_t>* sizes_;
  long give_up_at_;
  std::size_t at_ = 0;
  long blocks_ = 0;
  std::vector<unsigned char> buffer_;
};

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

// What every list must be, whatever the drawing.
void check_list(const dxf_count_result& r) {
  std::set<std::string> keys;
  bool undefined_seen = false;
  for (const dxf_object& o : r.objects) {
    check(!o.name.empty(), "an object without a name");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(o.name.data());
    std::size_t n = o.name.size();
    for (std::size_t i = 0; i < n;) {
      utf8_sequence s = utf8_sequence_at(p + i, n - i);
      check(s.well_formed, "a name that is not UTF-8");
      check(s.code_point >= 0x20 && s.code_point != 0x7F, "a control character in a name");
      i += s.length;
    }
    check(keys.insert(dxf_name_key(o.name)).second, "two objects of one name");
    if (!o.defined) undefined_seen = true;
    check(!(o.defined && undefined_seen), "a defined object after an undefined one");
  }
}

void check_against_reference(const std::string& drawing, const dxf_count_result& r) {
  dxf_reference_result want = dxf_reference_count(drawing);
  if (want.outcome == dxf_reference_outcome::unsure) return;
  if (want.outcome == dxf_reference_outcome::refused) {
    check(r.outcome == dxf_outcome::unreadable, "counted, where the reference refuses");
    return;
  }
  check(r.outcome == dxf_outcome::counted, "refused, where the reference counts");
  check(r.missing_eof == want.missing_eof, "the missing 0 EOF differs from the reference");
  check(r.objects.size() == want.objects.size(), "the objects differ from the reference");
  for (std::size_t i = 0; i < r.objects.size(); i++) {
    check(r.objects[i].name == want.objects[i].name, "a name differs from the reference");
    check(r.objects[i].quantity == want.objects[i].quantity,
          "a quantity differs from the reference");
    check(r.objects[i].defined == want.objects[i].defined, "defined differs from the reference");
  }
}

// Block sizes from 1 to a limit that the seed picks, in a run that the seed
// starts: sizes that cut every token somewhere, sizes about the 18 bytes (a
// two-byte code and 16 after it) that a binary stride needs before a
// block's end, so that strides and group-by-group steps take turns, and big
// ones.
std::vector<std::size_t> block_sizes(unsigned seed, std::size_t total) {
  static const std::size_t limits[] = {1, 2, 7, 18, 20, 40, 64, 130, 1000, 70000};
  const std::size_t kinds = sizeof limits / sizeof limits[0];
  std::size_t limit = limits[seed % kinds];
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
  if (sizes.empty()) sizes.push_back(1);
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
  slices source(drawing, nullptr, -1);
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

std::vector<std::string> groups_read(const std::string& drawing,
                                     const std::vector<std::size_t>* sizes,
                                     dxf_line_search search, dxf_step_mode how,
                                     std::uint64_t until) {
  slices source(drawing, sizes, -1);
  return dxf_stepped_groups(&source, search, how, until);
}

void check_searches(const std::string& drawing, const std::vector<std::size_t>& sizes,
                    unsigned seed) {
  std::uint64_t until = drawing.empty() ? 0 : seed % (drawing.size() + 1);
  std::vector<std::string> want =
      groups_read(drawing, nullptr, dxf_line_search::portable, dxf_step_mode::every, until);
  for (dxf_line_search s :
       {dxf_line_search::portable, dxf_line_search::sse2, dxf_line_search::avx2}) {
    if (!dxf_line_search_available(s)) continue;
    check(groups_read(drawing, nullptr, s, dxf_step_mode::every, until) == want,
          "a search read other groups");
    check(groups_read(drawing, nullptr, s, dxf_step_mode::step, until) == want,
          "a search stepped to other groups");
    check(groups_read(drawing, nullptr, s, dxf_step_mode::pass, until) == want,
          "a search passed over other groups");
    check(groups_read(drawing, &sizes, s, dxf_step_mode::pass, until) == want,
          "a search passed over other groups through blocks");
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  unsigned seed = data[0] | (data[1] << 8);
  std::string drawing(reinterpret_cast<const char*>(data + 2), size - 2);

  slices whole_source(drawing, nullptr, -1);
  dxf_count_result whole = count_dxf(&whole_source);
  check_one_outcome(whole);
  check(whole.outcome != dxf_outcome::given_up, "given up, though no read failed");
  if (whole.outcome == dxf_outcome::counted) check_list(whole);
  check_against_reference(drawing, whole);
  check_kept_placements(drawing, seed, whole);

  // One cut run: the give-up block is past the last one for a third of the
  // seeds, so that most cut runs read the whole drawing.
  std::vector<std::size_t> sizes = block_sizes(seed, drawing.size());
  long blocks = static_cast<long>(sizes.size());
  long give_up_at = (seed >> 3) % 3 == 0 ? -1 : static_cast<long>((seed >> 5) % (blocks + 2));
  slices cut_source(drawing, &sizes, give_up_at);
  dxf_count_result cut = count_dxf(&cut_source);
  check_one_outcome(cut);
  check(cut.outcome == dxf_outcome::given_up || same(whole, cut),
        "the blocks changed the count, or a read given up did not end it");
  if (give_up_at < 0) check(same(whole, cut), "the blocks changed the count");
  check_searches(drawing, sizes, seed);
  return 0;
}
