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
#include <vector>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  unsigned seed = data[0] | (data[1] << 8);
  std::string drawing(reinterpret_cast<const char*>(data + 2), size - 2);

  dxf_memory_source whole_source(drawing);
  dxf_count_result whole = count_dxf(&whole_source);
  check_one_outcome(whole);
  check(whole.outcome != dxf_outcome::given_up, "given up, though no read failed");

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
