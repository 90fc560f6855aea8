#include "drawing/placements.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(layer_passes, MatchesPatternsInAnyCaseWithStarsAndQuestionMarks) {
  const struct {
    const char* layer;
    std::vector<std::string> patterns;
    bool passes;
  } cases[] = {
      {"DEMOLISH", {}, true},
      {"DEMOLISH", {"DEMO*"}, true},
      {"demolish", {"DEMO*"}, true},
      {"Demolish", {"*LISH"}, true},
      {"DEMOLISH", {"*"}, true},
      {"", {"*"}, true},
      {"", {"?"}, false},
      {"DEMOLISH", {"DEMO"}, false},
      {"A-WALL", {"A-????"}, true},
      {"A-WALLS", {"A-????"}, false},
      {"A-WAL", {"A-????"}, false},
      {"A-WALL-NEW", {"A*W*NEW"}, true},
      {"A-WALL-NEW", {"A*W*OLD"}, false},
      {"AXXB", {"A*B*"}, true},
      {"ABAB", {"*AB"}, true},
      {"ABA", {"*AB"}, false},
      // '?' is one character, not one byte; letters beyond a to z compare exactly.
      {"\xC3\xA9TAGE", {"?TAGE"}, true},
      {"\xC3\xA9TAGE", {"??TAGE"}, false},
      {"\xC3\x89TAGE", {"\xC3\xA9TAGE"}, false},
      {"\xE5\xB1\x82", {"?"}, true},
      // Excluding patterns win; with only excluding ones every other layer passes.
      {"DEMOLISH", {"!DEMO*", "!EXIST*"}, false},
      {"EXISTING", {"!DEMO*", "!EXIST*"}, false},
      {"NEW", {"!DEMO*", "!EXIST*"}, true},
      {"DEMO-NEW", {"*NEW", "!DEMO*"}, false},
      {"A-NEW", {"*NEW", "!DEMO*"}, true},
      {"A-OLD", {"*NEW", "!DEMO*"}, false},
      {"0", {"0"}, true},
      {"!X", {"!X"}, true},
      {"!X", {"!!X"}, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& p : c.patterns) shown += p + ",";
    EXPECT_EQ(layer_passes(c.layer, c.patterns), c.passes) << c.layer << " with " << shown;
  }
}

TEST(layer_passes, TakesTimeInProportionToTheTextForManyStars) {
  std::string layer(20000, 'A');
  // A pattern that backtracks at every star would take 20000^k steps.
  EXPECT_FALSE(layer_passes(layer, {"*A*A*A*A*A*B"}));
  EXPECT_TRUE(layer_passes(layer + "B", {"*A*A*A*A*A*B"}));
}

TEST(count_arithmetic, SaturatesAtTheLargestCount) {
  EXPECT_EQ(add_count(UINT64_MAX - 1, 1), UINT64_MAX);
  EXPECT_EQ(add_count(UINT64_MAX - 1, 2), UINT64_MAX);
  EXPECT_EQ(multiply_count(UINT64_MAX / 2, 3), UINT64_MAX);
  EXPECT_EQ(multiply_count(UINT64_MAX, 0), 0u);
  EXPECT_EQ(multiply_count(1ull << 32, 1ull << 31), 1ull << 63);
}

// A drawing of objects 0 KIT, 1 DESK, 2 CHAIR, 3 LAMP: model space places KIT
// on NEW and DESK on layer 0; KIT holds 2 DESK on 0 and a LAMP on OFFLINE;
// DESK holds 3 CHAIR on 0 and a LAMP on FROZEN.
drawing_placements office() {
  drawing_placements p;
  p.layers = {{"0"}, {"NEW"}, {"OFFLINE", false, true}, {"FROZEN", true, false}};
  p.values = {{}, {std::string("blue")}};
  p.blocks.resize(4);
  for (std::uint32_t b = 0; b < 4; b++) p.blocks[b].object = b;
  p.blocks[0].opened = p.blocks[1].opened = true;
  p.blocks[0].holds = {{1, 0, 0, 2, 10}, {3, 2, 0, 1, 11}};
  p.blocks[1].holds = {{2, 0, 1, 3, 20}, {3, 3, 0, 1, 21}};
  p.model = {{0, 1, 0, 1, 30}, {1, 0, 0, 1, 31}};
  p.order = {0, 1, 2, 3};
  return p;
}

std::vector<std::string> quantities(const drawing_placements& p, const layer_rules& rules,
                                    assembly_mode mode, std::vector<std::uint32_t> priced = {}) {
  const char* names[] = {"KIT", "DESK", "CHAIR", "LAMP"};
  std::vector<std::string> out;
  auto has_price = [&](std::uint32_t object, std::uint32_t) {
    for (std::uint32_t o : priced) {
      if (o == object) return true;
    }
    return false;
  };
  for (const listed_item& item : flow_quantities(p, rules, mode, has_price)) {
    out.push_back(std::string(names[item.object]) + (item.values ? " blue " : " ") +
                  std::to_string(item.quantity));
  }
  return out;
}

using quantity_lines = std::vector<std::string>;

TEST(flow_quantities, ListsEveryDepthOrTheTopOrTheParts) {
  drawing_placements p = office();
  // DESK: 1 + 2; CHAIR: 3 DESK x 3; LAMP: the KIT's and each DESK's.
  EXPECT_EQ(quantities(p, {}, assembly_mode::all),
            (quantity_lines{"KIT 1", "DESK 3", "CHAIR blue 9", "LAMP 4"}));
  EXPECT_EQ(quantities(p, {}, assembly_mode::top), (quantity_lines{"KIT 1", "DESK 1"}));
  EXPECT_EQ(quantities(p, {}, assembly_mode::parts), (quantity_lines{"CHAIR blue 9", "LAMP 4"}));
}

TEST(flow_quantities, BuysPricedBlocksWholeAndOpensTheOthers) {
  drawing_placements p = office();
  // KIT priced: what it holds is not counted; the model-space DESK is opened.
  EXPECT_EQ(quantities(p, {}, assembly_mode::kits, {0}),
            (quantity_lines{"KIT 1", "CHAIR blue 3", "LAMP 1"}));
  // DESK priced: bought whole wherever it is; KIT opened.
  EXPECT_EQ(quantities(p, {}, assembly_mode::kits, {1}), (quantity_lines{"DESK 3", "LAMP 1"}));
  // Nothing priced: the parts, listed unpriced.
  EXPECT_EQ(quantities(p, {}, assembly_mode::kits), (quantity_lines{"CHAIR blue 9", "LAMP 4"}));
}

TEST(flow_quantities, HoldsLayerZeroPlacementsOnTheirHoldersLayer) {
  drawing_placements p = office();
  // Excluding NEW removes the KIT and its DESKs on 0, with their chairs.
  EXPECT_EQ(quantities(p, {{"!NEW"}, false}, assembly_mode::all),
            (quantity_lines{"DESK 1", "CHAIR blue 3", "LAMP 1"}));
  // Only NEW: the model DESK is on 0; the KIT's DESKs and their chairs take NEW.
  EXPECT_EQ(quantities(p, {{"NEW"}, false}, assembly_mode::all),
            (quantity_lines{"KIT 1", "DESK 2", "CHAIR blue 6"}));
}

TEST(flow_quantities, LeavesFrozenLayersWholeAndOffLayersButNotWhatTheyHold) {
  drawing_placements p = office();
  EXPECT_EQ(quantities(p, {{}, true}, assembly_mode::all),
            (quantity_lines{"KIT 1", "DESK 3", "CHAIR blue 9"}));
  // Off: the KIT on an off layer is not counted, but its desks count by their own.
  p.layers[1].off = true;
  EXPECT_EQ(quantities(p, {{}, true}, assembly_mode::all),
            (quantity_lines{"DESK 1", "CHAIR blue 3"}));
  p.model[1].layer = 1;
  p.blocks[0].holds[0].layer = 0;
  p.blocks[0].holds.push_back({1, 3, 0, 5, 12});  // 5 more DESK, frozen
  EXPECT_EQ(quantities(p, {{}, true}, assembly_mode::all), quantity_lines{});
  EXPECT_EQ(quantities(p, {{}, false}, assembly_mode::all),
            (quantity_lines{"KIT 1", "DESK 8", "CHAIR blue 24", "LAMP 9"}));
}

TEST(flow_quantities, ListsAnAssemblyWhoseContentsAreNotCountedAsAPart) {
  drawing_placements p = office();
  // With the desks' chairs and lamps on frozen layers, a DESK holds nothing counted.
  p.blocks[1].holds[0].layer = 3;
  EXPECT_EQ(quantities(p, {{}, true}, assembly_mode::parts), (quantity_lines{"DESK 3"}));
  EXPECT_EQ(quantities(p, {{}, false}, assembly_mode::parts),
            (quantity_lines{"CHAIR blue 9", "LAMP 4"}));
}

TEST(flow_quantities, SaturatesThroughTheNesting) {
  drawing_placements p = office();
  p.model[0].quantity = UINT64_MAX / 2;
  EXPECT_EQ(quantities(p, {}, assembly_mode::all),
            (quantity_lines{"KIT " + std::to_string(UINT64_MAX / 2), "DESK 18446744073709551615",
                            "CHAIR blue 18446744073709551615", "LAMP 18446744073709551615"}));
}

// A DESK placed twice on each of 17 layers with each of 13 values (none
// among them), in a shuffled order, holding 3 CHAIRs on layer 0: far more
// layers and values for one block than most drawings give one.
TEST(flow_quantities, CountsABlockOfManyLayersAndValuesAsOneOfFew) {
  drawing_placements p;
  p.layers = {{"0"}};
  for (int l = 1; l <= 10; l++) p.layers.push_back({"KEEP" + std::to_string(l)});
  for (int l = 1; l <= 6; l++) p.layers.push_back({"DROP" + std::to_string(l)});
  p.values = {{}};
  for (int v = 1; v <= 12; v++) p.values.push_back({"v" + std::to_string(v)});
  p.blocks.resize(2);
  p.blocks[0].object = 0;
  p.blocks[1].object = 1;
  p.blocks[0].opened = true;
  p.blocks[0].holds = {{1, 0, 0, 3, 0}};
  p.order = {0, 1};
  std::vector<placement> placements;
  for (std::uint32_t l = 0; l < p.layers.size(); l++) {
    for (std::uint32_t v = 0; v < p.values.size(); v++) {
      placements.push_back({0, l, v, 1, 0});
      placements.push_back({0, l, v, 1, 0});
    }
  }
  // The same shuffle on every platform, from a generator of its own.
  std::uint32_t random = 12345;
  for (std::size_t i = placements.size(); i > 1; i--) {
    random = random * 1103515245u + 12345u;
    std::swap(placements[i - 1], placements[(random >> 8) % i]);
  }
  for (std::size_t i = 0; i < placements.size(); i++) {
    p.model.push_back(placements[i]);
    p.model.back().first = 1000 + i;
  }
  // The values in the order of their first placement of all.
  std::vector<std::uint32_t> first_placed;
  for (const placement& m : p.model) {
    bool seen = false;
    for (std::uint32_t v : first_placed) seen = seen || v == m.values;
    if (!seen) first_placed.push_back(m.values);
  }
  std::vector<std::string> expected;
  // 11 layers pass: 0 and KEEP1 to KEEP10, each twice for each value.
  for (std::uint32_t v : first_placed) expected.push_back("0/" + std::to_string(v) + " 22");
  expected.push_back("1/0 " + std::to_string(3 * 22 * 13));
  auto listed = [&](assembly_mode mode) {
    std::vector<std::string> out;
    for (const listed_item& item : flow_quantities(p, {{"!DROP*"}, false}, mode, nullptr)) {
      out.push_back(std::to_string(item.object) + "/" + std::to_string(item.values) + " " +
                    std::to_string(item.quantity));
    }
    return out;
  };
  EXPECT_EQ(listed(assembly_mode::all), expected);
  EXPECT_EQ(listed(assembly_mode::parts), quantity_lines{expected.back()});
  std::vector<std::string> every;
  for (const listed_item& item : placed_items(p)) {
    every.push_back(std::to_string(item.object) + "/" + std::to_string(item.values));
  }
  ASSERT_EQ(every.size(), 14u);
  for (std::size_t i = 0; i < first_placed.size(); i++) {
    EXPECT_EQ(every[i], "0/" + std::to_string(first_placed[i]));
  }
}

TEST(item_text, PutsTheValuesInBracketsAndLeavesEmptyOnesEmpty) {
  EXPECT_EQ(item_text("CHAIR", {std::string("P-100"), std::string("blue")}), "CHAIR [P-100, blue]");
  EXPECT_EQ(item_text("CHAIR", {std::nullopt, std::string("blue")}), "CHAIR [, blue]");
  EXPECT_EQ(item_text("CHAIR", {std::string(""), std::nullopt}), "CHAIR [, ]");
  EXPECT_EQ(item_text("CHAIR", {std::nullopt, std::nullopt}), "CHAIR");
  EXPECT_EQ(item_text("CHAIR", {}), "CHAIR");
}

}  // namespace
