/*
 * Fills the index with 100000 keys under two hashes, checking inserts, repeats, hits and misses as
 * the table doubles, then that clear empties it. A second test offers a position too large to keep
 * and checks that nothing changed.
 */
#include "platform/flat_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>

namespace {

struct pair_key {
  std::uint32_t a, b;
  bool operator==(const pair_key& o) const { return a == o.a && b == o.b; }
};
// Hashes that leave the low bits alike: a table that chose slots by them
// would put every key in one run.
struct high_bits_only {
  std::size_t operator()(const pair_key& k) const {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(k.a) << 40);
  }
};
struct as_themselves {
  std::size_t operator()(const pair_key& k) const {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(k.b) << 32 | k.a);
  }
};

template <typename hash>
void keeps_every_key_once(const char* what) {
  flat_index<pair_key, hash> index;
  const std::uint32_t n = 100000;
  for (std::uint32_t i = 0; i < n; i++) {
    auto kept = index.emplace(pair_key{i, i % 7}, i * 3);
    ASSERT_TRUE(kept.second) << what << " " << i;
    // Read before the next emplace, whose growth may replace the table this points into.
    EXPECT_EQ(*kept.first, i * 3);
  }
  EXPECT_EQ(index.size(), n);
  for (std::uint32_t i = 0; i < n; i++) {
    // A key held keeps its first position; one never kept is not found.
    auto again = index.emplace(pair_key{i, i % 7}, 1);
    ASSERT_FALSE(again.second) << what << " " << i;
    ASSERT_EQ(*again.first, i * 3) << what << " " << i;
    ASSERT_NE(index.find(pair_key{i, i % 7}), nullptr);
    // Only b differs, so under high_bits_only {6, 7} starts probing where {6, 6} does, and only ==
    // tells them apart.
    ASSERT_EQ(index.find(pair_key{i, i % 7 + 1}), nullptr) << what << " " << i;
  }
  // 100000 keys end in 262144 slots, about 38% full, so well-mixed hashes keep runs short; after
  // clear this would be 0.
  EXPECT_LE(index.longest_probe(), 64u) << what;
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.find(pair_key{0, 0}), nullptr);
}

TEST(flat_index, FindsEveryKeyAtItsPositionThroughGrowthWhateverTheHashsLowBits) {
  keeps_every_key_once<high_bits_only>("keys hashed to their high bits");
  keeps_every_key_once<as_themselves>("keys hashed as themselves");
}

TEST(flat_index, RefusesAPositionItCannotKeepAndStaysAsItWas) {
  flat_index<std::uint64_t, std::hash<std::uint64_t>> index;
  index.emplace(7, 1);
  // The lowest position refused; emplace checks it before growing or probing.
  EXPECT_THROW(index.emplace(8, 0xFFFFFFFFu), std::bad_alloc);
  EXPECT_EQ(index.size(), 1u);
  EXPECT_EQ(index.find(8), nullptr);
  EXPECT_EQ(*index.find(7), 1u);
}

}  // namespace
