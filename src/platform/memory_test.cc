#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__linux__)
#include <sys/stat.h>
#endif

namespace {

#if defined(__linux__)
// The flags of the mapping that holds p, as /proc/self/smaps lists them
// ("hg": its pages were asked for as huge pages), or "" where none does.
std::string mapping_flags(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-' &&
        line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

bool has_huge_flag(const std::string& flags) {
  return (flags + " ").find(" hg ") != std::string::npos;
}
#endif

TEST(LargeArea, ArraysOfLargeAreaSizeAskForLargePagesAndSmallOnesDoNot) {
#if !defined(__linux__)
  GTEST_SKIP() << "only Linux gives large pages to memory that asks for them";
#else
  struct stat thp;
  if (::stat("/sys/kernel/mm/transparent_hugepage/enabled", &thp) != 0) {
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  }
  // The middle of a large array lies in a whole large page, whatever the
  // array's start, and that page is asked for.
  large_vector<std::uint64_t> large(3 * large_area_from / sizeof(std::uint64_t), 1);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(large.data());
  std::size_t size = large.size() * sizeof(std::uint64_t);
  EXPECT_TRUE(has_huge_flag(mapping_flags(bytes + size / 2))) << mapping_flags(bytes + size / 2);
  // Below the size, nothing is asked: a small array stays as the
  // allocator made it.
  large_vector<std::uint64_t> small(1000, 2);
  EXPECT_FALSE(has_huge_flag(mapping_flags(small.data()))) << mapping_flags(small.data());
  // A size too short to hold one whole large page asks for nothing, and
  // is no error.
  static unsigned char area[4096];
  advise_large_area(area, sizeof area);
  EXPECT_FALSE(has_huge_flag(mapping_flags(area))) << mapping_flags(area);
#endif
}

// 20 bytes, as the arrays of a drawing's definitions are: a size that
// puts the arrays' ends anywhere within a page.
struct twenty {
  std::uint32_t a, b, c, d, e;
};

TEST(LargeArray, KeepsItsValuesAsItGrowsPastLargeAreasAndShrinks) {
  large_array<twenty> values;
  // From the C library's memory to an area of its own, and through several
  // growths of that area, each value checked after every growth.
  const std::uint32_t n = static_cast<std::uint32_t>(5 * large_area_from / sizeof(twenty));
  std::size_t capacity = 0;
  for (std::uint32_t i = 0; i < n; i++) {
    values.push_back({i, ~i, i * 7, i ^ 0x5A5A5A5Au, 1});
    if (values.capacity() == capacity) continue;
    capacity = values.capacity();
    for (std::uint32_t k = 0; k <= i; k++) {
      const twenty& v = values[k];
      ASSERT_TRUE(v.a == k && v.b == ~k && v.c == k * 7 && v.d == (k ^ 0x5A5A5A5Au) && v.e == 1)
          << k << " of " << i + 1 << " in a capacity of " << capacity;
    }
  }
  // A value of the array itself pushed as the array moves.
  while (values.size() < values.capacity()) values.push_back(values[3]);
  ASSERT_EQ(values.size(), values.capacity());
  values.push_back(values[1]);
  EXPECT_EQ(values.back().b, ~1u);
  EXPECT_EQ(values[values.size() - 2].b, values.size() - 2 < n ? ~(n - 1) : ~3u);
  // Down to its values in place, then below an area of its own.
  values.shrink_to_fit();
  EXPECT_EQ(values.capacity(), values.size());
  EXPECT_EQ(values[n - 1].a, n - 1);
  values.resize(1000);
  values.shrink_to_fit();
  EXPECT_EQ(values.capacity(), 1000u);
  EXPECT_EQ(values[999].b, ~999u);
  large_array<twenty> copy = values;
  large_array<twenty>().swap(values);
  EXPECT_TRUE(values.empty());
  ASSERT_EQ(copy.size(), 1000u);
  EXPECT_EQ(copy[500].c, 3500u);
}

TEST(LargeArray, NewValuesAreMadeAsTheirTypeMakesThem) {
  struct with_defaults {
    std::uint64_t first = UINT64_MAX;
    std::uint32_t id = 7;
  };
  large_array<with_defaults> made(3 * large_area_from / sizeof(with_defaults));
  EXPECT_EQ(made[made.size() / 2].first, UINT64_MAX);
  EXPECT_EQ(made.back().id, 7u);
  made.emplace_back();
  EXPECT_EQ(made.back().first, UINT64_MAX);
  large_array<std::uint32_t> filled(10, 3);
  filled.resize(3 * large_area_from / sizeof(std::uint32_t), 9);
  EXPECT_EQ(filled[9], 3u);
  EXPECT_EQ(filled[10], 9u);
  EXPECT_EQ(filled.back(), 9u);
  filled.assign(5, 1);
  EXPECT_EQ(filled.size(), 5u);
  EXPECT_EQ(filled[4], 1u);
  // Made from a value of the array itself as the array moves.
  large_array<std::uint32_t> full(16, 4);
  full[3] = 5;
  ASSERT_EQ(full.size(), full.capacity());
  full.emplace_back(full[3]);
  EXPECT_EQ(full.back(), 5u);
}

}  // namespace
