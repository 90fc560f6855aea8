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

}  // namespace
