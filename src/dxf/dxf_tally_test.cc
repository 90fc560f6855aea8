#include "dxf/dxf_tally.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The name sets that defeat a hash whose low bits follow a name's first or
// last bytes: numbered parts, a long shared prefix, names one byte apart.
std::vector<std::string> hostile_set(int which, int n) {
  std::vector<std::string> names;
  char text[96];
  for (int i = 0; i < n; i++) {
    switch (which) {
      case 0:
        std::snprintf(text, sizeof text, "Part_%03d", i);
        break;
      case 1:
        std::snprintf(text, sizeof text, "Company-Standard-Furniture-Library/Chair-%d", i);
        break;
      case 2:
        std::snprintf(text, sizeof text, "%06d-PLAN", i);
        break;
      default: {
        std::string one_apart(40, 'A');
        one_apart[i % 40] = static_cast<char>('B' + i / 40 % 24);
        one_apart += std::to_string(i / 960);
        names.push_back(one_apart);
        continue;
      }
    }
    names.push_back(text);
  }
  return names;
}

TEST(NameHash, HostileSetsKeepShortChains) {
  for (int which = 0; which < 4; which++) {
    for (int n : {200, 5000, 100000}) {
      std::vector<std::string> names = hostile_set(which, n);
      dxf_tally tally;
      for (std::size_t i = 0; i < names.size(); i++) {
        const auto* raw = reinterpret_cast<const unsigned char*>(names[i].data());
        ASSERT_EQ(tally.name_id(raw, names[i].size()), i) << names[i];
      }
      // Open addressing at most half full: a good spread keeps every probe
      // within a few dozen slots, where a collapsed one runs to thousands.
      EXPECT_LE(tally.longest_probe(), 40u) << "set " << which << " of " << n;
      for (std::size_t i = 0; i < names.size(); i += 97) {
        const auto* raw = reinterpret_cast<const unsigned char*>(names[i].data());
        EXPECT_EQ(tally.name_id(raw, names[i].size()), i) << names[i];
      }
    }
  }
}

TEST(NameHash, EveryBitOfEveryByteCounts) {
  // Each single-bit change of a name moves the table's low bits and its high
  // bits alike: about half of each flips.
  std::string name = "Part_000-Door-Left";
  auto hash = [](const std::string& s) {
    return dxf_name_hash(reinterpret_cast<const unsigned char*>(s.data()), s.size());
  };
  std::uint64_t base = hash(name);
  for (std::size_t i = 0; i < name.size(); i++) {
    for (int bit = 0; bit < 8; bit++) {
      std::string changed = name;
      changed[i] = static_cast<char>(changed[i] ^ (1 << bit));
      std::uint64_t d = base ^ hash(changed);
      EXPECT_GE(__builtin_popcountll(d & 0xFFFF), 2) << i << ":" << bit;
      EXPECT_GE(__builtin_popcountll(d >> 48), 2) << i << ":" << bit;
    }
  }
  EXPECT_NE(hash(std::string("A\0", 2)), hash("A"));
  EXPECT_NE(hash(""), hash(std::string(1, '\0')));
}

// Names with no a to z are each an object without a search; one name in
// lower case sends the same drawing through the search. Both must list the
// same objects, in the same order, with the same quantities.
TEST(DxfTally, NamesThatFoldApartListAsTheSearchListsThem) {
  auto tally_of = [](bool with_lower_case) {
    dxf_tally tally;
    auto id = [&](const std::string& name) {
      return tally.name_id(reinterpret_cast<const unsigned char*>(name.data()), name.size());
    };
    tally.place_in_model(id("CHAIR"), 1);
    std::uint32_t desk = tally.define(id("DESK"), 0);
    tally.place_in_block(desk, id("CHAIR"), 3);
    tally.place_in_block(desk, id("*D1"), 1);
    tally.define(id("*D1"), 0);
    tally.define(id("$MODEL_SPACE"), 0);
    tally.define(id("DESK"), 0);  // a second definition: the first counts
    tally.place_in_model(id("DESK"), 2);
    tally.place_in_model(id("LAMP 2"), 4);
    if (with_lower_case) tally.define(id("zz"), 0);
    large_vector<dxf_object> out;
    std::string self;
    EXPECT_TRUE(tally.objects({false, code_page_western}, &out, nullptr, &self));
    return out;
  };
  large_vector<dxf_object> apart = tally_of(false);
  large_vector<dxf_object> searched = tally_of(true);
  // A block defined and never placed is listed among the blocks, after DESK.
  ASSERT_EQ(searched.size(), apart.size() + 1);
  EXPECT_EQ(searched[1].name, "zz");
  searched.erase(searched.begin() + 1);
  ASSERT_EQ(apart.size(), 3u);
  for (std::size_t i = 0; i < apart.size(); i++) {
    EXPECT_EQ(apart[i].name, searched[i].name) << i;
    EXPECT_EQ(apart[i].quantity, searched[i].quantity) << i;
    EXPECT_EQ(apart[i].defined, searched[i].defined) << i;
  }
  EXPECT_EQ(apart[0].name, "DESK");
  EXPECT_EQ(apart[0].quantity, 2u);
  EXPECT_EQ(apart[1].name, "CHAIR");
  EXPECT_EQ(apart[1].quantity, 7u);
  EXPECT_EQ(apart[2].name, "LAMP 2");
}

// Enough names that the tally's arrays grow into areas of their own and
// move as they grow: every count survives the moves, by either flow.
TEST(DxfTally, HundredsOfThousandsOfNamesCountAsFewDo) {
  const std::uint32_t n = 220000;
  for (bool with_placements : {false, true}) {
    dxf_tally tally;
    std::vector<std::uint32_t> ids(n), definitions(n);
    char text[16];
    for (std::uint32_t i = 0; i < n; i++) {
      std::snprintf(text, sizeof text, "P%06u", static_cast<unsigned>(i));
      ids[i] = tally.name_id(reinterpret_cast<const unsigned char*>(text), 7);
      definitions[i] = tally.define(ids[i], 0);
    }
    // Each block placed (i % 5) + 1 times in model space, and each odd one
    // once more within the even block before it.
    for (std::uint32_t i = 0; i < n; i++) {
      tally.place_in_model(ids[i], i % 5 + 1);
      if (i % 2 == 0 && i + 1 < n) tally.place_in_block(definitions[i], ids[i + 1], 1);
    }
    large_vector<dxf_object> out;
    drawing_placements placements;
    std::string self;
    ASSERT_TRUE(tally.objects({false, code_page_western}, &out,
                              with_placements ? &placements : nullptr, &self));
    ASSERT_EQ(out.size(), n);
    for (std::uint32_t i = 0; i < n; i++) {
      std::snprintf(text, sizeof text, "P%06u", static_cast<unsigned>(i));
      std::uint64_t expected = i % 5 + 1 + (i % 2 == 1 ? (i - 1) % 5 + 1 : 0);
      ASSERT_EQ(out[i].name, text) << i;
      ASSERT_EQ(out[i].quantity, expected) << out[i].name;
      ASSERT_TRUE(out[i].defined) << out[i].name;
    }
  }
}

}  // namespace
