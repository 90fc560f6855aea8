#include "drawing/nested_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// CHAIR placed with value tuples t of two tags, in the order given, and
// DESK placed without values.
counted_drawing chairs_with(const std::vector<std::vector<std::optional<std::string>>>& tuples,
                            const std::vector<std::uint32_t>& placed) {
  counted_drawing d;
  d.nested = true;
  d.tags = {"T1", "T2"};
  d.object_names = {"CHAIR", "DESK"};
  d.placements.layers = {{"0"}};
  d.placements.values = {{}};
  for (const auto& t : tuples) d.placements.values.push_back(t);
  d.placements.blocks.resize(2);
  d.placements.blocks[0].object = 0;
  d.placements.blocks[1].object = 1;
  d.placements.order = {0, 1};
  std::uint64_t event = 1;
  for (std::uint32_t v : placed) d.placements.model.push_back({0, 0, v, 1, event++});
  d.placements.model.push_back({1, 0, 0, 1, event++});
  return d;
}

TEST(nested_item_texts, ListsEachItemTextOnceInTheOrderFirstPlacedHoweverManyAnObjectHas) {
  std::vector<std::vector<std::optional<std::string>>> tuples;
  for (int i = 0; i < 30; i++) tuples.push_back({"P" + std::to_string(i), std::nullopt});
  // Two tuples that read alike, and one of absent values alone.
  tuples.push_back({std::string("a, b"), std::string("")});
  tuples.push_back({std::string("a"), std::string("b, ")});
  tuples.push_back({std::nullopt, std::nullopt});
  // Each first among the first few items, its alike one among the later.
  std::vector<std::uint32_t> placed = {31, 33};
  for (std::uint32_t k = 0; k < 90; k++) placed.push_back(1 + (k * 7) % 30);
  placed.insert(placed.end(), {32, 0, 31});
  texts expected = {"CHAIR [a, b, ]", "CHAIR"};
  for (std::uint32_t k = 0; k < 30; k++)
    expected.push_back("CHAIR [P" + std::to_string((k * 7) % 30) + ", ]");
  expected.push_back("DESK");
  EXPECT_EQ(nested_item_texts(chairs_with(tuples, placed)), expected);
}

}  // namespace
