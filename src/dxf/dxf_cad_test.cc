// What a DXF count keeps for -A, -L and -V: attribute values and layers, as
// the nesting's flow lists them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/placements.h"
#include "dxf/dxf_count.h"
#include "dxf/dxf_reader.h"
#include "dxf_files.h"

namespace {

using lines = std::vector<std::string>;

// The items a count lists by the rules, as "ITEM QUANTITY", in every form
// and in blocks of several sizes, which must all agree.
lines listed(const dxf_groups& groups, const dxf_count_options& options,
             const layer_rules& rules = {}) {
  lines first;
  for (dxf_test_form form :
       {dxf_test_form::ascii, dxf_test_form::binary_r12, dxf_test_form::binary}) {
    for (const std::vector<std::size_t>& sizes :
         std::vector<std::vector<std::size_t>>{{}, {1}, {7, 3, 130}}) {
      dxf_memory_source source(dxf_file(groups, form), sizes);
      dxf_count_result r = count_dxf(&source, options);
      lines got;
      if (r.outcome != dxf_outcome::counted) {
        got.push_back("not counted: " + r.failure);
      } else {
        for (const listed_item& item :
             flow_quantities(r.placements, rules, assembly_mode::all, nullptr)) {
          std::vector<std::optional<std::string>> values = r.placements.values[item.values];
          values.resize(options.tags.size());
          got.push_back(item_text(r.objects[item.object].name, values) + " " +
                        std::to_string(item.quantity));
        }
      }
      if (first.empty()) {
        first = got;
      } else {
        EXPECT_EQ(got, first) << "form " << static_cast<int>(form) << ", " << sizes.size();
      }
    }
  }
  return first;
}

dxf_groups insert_on(const std::string& name, const std::string& layer) {
  return {{0, "INSERT"}, {8, layer}, {66, "1"}, {2, name}, {10, "0.0"}, {20, "0.0"}};
}
dxf_groups attrib(const std::string& tag, const std::string& value) {
  return {{0, "ATTRIB"}, {8, "0"}, {1, value}, {100, "AcDbAttribute"}, {2, tag}, {70, "0"}};
}
dxf_groups attdef(const std::string& tag, const std::string& value, int flags) {
  return {{0, "ATTDEF"},  {8, "0"}, {1, value},
          {3, "Prompt?"}, {2, tag}, {70, std::to_string(flags)}};
}
const dxf_groups seqend = {{0, "SEQEND"}, {8, "0"}};

dxf_count_options tags(std::vector<std::string> t) {
  dxf_count_options o;
  o.tags = std::move(t);
  return o;
}

TEST(dxf_cad, SplitsPlacementsByTheirAttributeValues) {
  dxf_groups blocks =
      dxf_block("CHAIR", 2, attdef("PART", "P-000", 0) + attdef("COLOR", "grey", 2));
  dxf_groups entities =
      insert_on("CHAIR", "0") + attrib("part", "P-100") + attrib("COLOR", "blue") + seqend +
      insert_on("CHAIR", "0") + attrib("COLOR", "red") + attrib("PART", "P-100") + seqend +
      // The first ATTRIB of a tag counts; an empty value stays empty.
      insert_on("CHAIR", "0") + attrib("PART", "P-100") + attrib("Color", "blue") +
      attrib("COLOR", "green") + seqend + insert_on("CHAIR", "0") + attrib("PART", "") + seqend +
      // No ATTRIBs: the block's ATTDEFs, constant or not, stand in.
      dxf_insert("CHAIR") + dxf_insert("CHAIR");
  dxf_groups drawing = dxf_drawing("AC1009", "ANSI_1252", blocks, entities);
  EXPECT_EQ(listed(drawing, tags({"PART", "color"})),
            (lines{"CHAIR [P-100, blue] 2", "CHAIR [P-100, red] 1", "CHAIR [, grey] 1",
                   "CHAIR [P-000, grey] 2"}));
  EXPECT_EQ(listed(drawing, tags({"COLOR"})),
            (lines{"CHAIR [blue] 2", "CHAIR [red] 1", "CHAIR [grey] 3"}));
  // A tag that nothing carries leaves the item its block's name.
  EXPECT_EQ(listed(drawing, tags({"SIZE"})), (lines{"CHAIR 6"}));
  EXPECT_EQ(listed(drawing, {}), (lines{"CHAIR 6"}));
}

TEST(dxf_cad, TakesTheValuesWrittenWithinABlockForItsPlacements) {
  dxf_groups blocks = dxf_block("DESK", 0,
                                insert_on("CHAIR", "0") + attrib("COLOR", "green") + seqend +
                                    dxf_insert("CHAIR", 2, 1)) +
                      dxf_block("CHAIR", 2, attdef("COLOR", "grey", 0));
  // The ATTRIBs of a paper-space INSERT are no placement's.
  dxf_groups entities = dxf_insert("DESK", 3, 1) +
                        dxf_groups{{0, "INSERT"}, {67, "1"}, {2, "CHAIR"}} +
                        attrib("COLOR", "paper") + seqend + insert_on("CHAIR", "0") +
                        attrib("COLOR", "green") + seqend;
  EXPECT_EQ(listed(dxf_drawing("AC1009", "", blocks, entities), tags({"COLOR"})),
            (lines{"DESK 3", "CHAIR [green] 4", "CHAIR [grey] 6"}));
}

TEST(dxf_cad, OrdersValuesByThePlacementsThatCount) {
  // SPARE is never placed: its red CHAIR comes first in the file but places
  // nothing.
  dxf_groups blocks =
      dxf_block("SPARE", 0, insert_on("CHAIR", "0") + attrib("COLOR", "red") + seqend) +
      dxf_block("CHAIR", 2, attdef("COLOR", "grey", 0));
  dxf_groups entities = insert_on("CHAIR", "0") + attrib("COLOR", "green") + seqend +
                        insert_on("CHAIR", "0") + attrib("COLOR", "red") + seqend;
  EXPECT_EQ(listed(dxf_drawing("AC1009", "", blocks, entities), tags({"COLOR"})),
            (lines{"CHAIR [green] 1", "CHAIR [red] 1"}));
}

TEST(dxf_cad, DecodesValuesAsNamesAndReadsMultiLineValuesAsText) {
  dxf_groups multi_line = {{0, "ATTRIB"},
                           {1, "first"},
                           {2, "NOTE"},
                           {101, "Embedded Object"},
                           {3, "two\\Plines, {\\C1;red} "},
                           {1, "\\U+00E9t\\U+00E9"}};
  dxf_groups entities = insert_on("TAG", "0") + attrib("NOTE", "caf\xE9") + seqend +
                        insert_on("TAG", "0") + attrib("NOTE", "CAF\\U+00C9") + seqend +
                        insert_on("TAG", "0") + multi_line + seqend;
  EXPECT_EQ(
      listed(dxf_drawing("AC1015", "ANSI_1252", dxf_block("TAG", 2, {}), entities), tags({"NOTE"})),
      (lines{"TAG [caf\xC3\xA9] 1", "TAG [CAF\xC3\x89] 1",
             "TAG [two lines, red \xC3\xA9t\xC3\xA9] 1"}));
}

TEST(dxf_cad, MatchesTagsAsTheDrawingSpellsThemAndKeepsEachValueApart) {
  // Thirteen values of tags spelt in any case or in the drawing's code page.
  dxf_groups entities;
  std::vector<std::string> one_tag, two_tags;  // in the order first placed
  std::vector<int> one_count, two_count;
  int untagged = 0;
  auto count = [](std::vector<std::string>* items, std::vector<int>* counts,
                  const std::string& item) {
    for (std::size_t k = 0; k < items->size(); k++) {
      if ((*items)[k] == item) {
        (*counts)[k]++;
        return;
      }
    }
    items->push_back(item);
    counts->push_back(1);
  };
  for (int i = 0; i < 40; i++) {
    std::string value = "V" + std::to_string(i * 7 % 13);
    const char* tag = i % 3 == 0 ? "TAG" : i % 3 == 1 ? "tAg" : "T\xC4G";
    entities = entities + insert_on("CHAIR", "0") + attrib(tag, value) + seqend;
    if (i % 3 == 2) {
      untagged++;
      count(&two_tags, &two_count, "CHAIR [, " + value + "]");
    } else {
      count(&one_tag, &one_count, "CHAIR [" + value + "]");
      count(&two_tags, &two_count, "CHAIR [" + value + ", ]");
    }
  }
  lines expected_one, expected_two;
  for (std::size_t k = 0; k < one_tag.size(); k++) {
    expected_one.push_back(one_tag[k] + " " + std::to_string(one_count[k]));
  }
  expected_one.insert(expected_one.begin() + 2, "CHAIR " + std::to_string(untagged));
  for (std::size_t k = 0; k < two_tags.size(); k++) {
    expected_two.push_back(two_tags[k] + " " + std::to_string(two_count[k]));
  }
  dxf_groups drawing = dxf_drawing("AC1009", "ANSI_1252", dxf_block("CHAIR", 2, {}), entities);
  EXPECT_EQ(listed(drawing, tags({"tag"})), expected_one);
  EXPECT_EQ(listed(drawing, tags({"Tag", "T\xC3\x84G"})), expected_two);
}

TEST(dxf_cad, RefusesAValueTooLongToHoldOnlyWhenItsTagIsAskedFor) {
  dxf_groups entities = insert_on("TAG", "0") +
                        attrib("NOTE", std::string(dxf_max_held_value + 1, 'x')) + seqend;
  std::string file =
      dxf_file(dxf_drawing("AC1015", "", dxf_block("TAG", 2, {}), entities), dxf_test_form::ascii);
  dxf_memory_source asked(file);
  dxf_count_result r = count_dxf(&asked, tags({"note"}));
  EXPECT_EQ(r.outcome, dxf_outcome::unreadable);
  EXPECT_EQ(r.failure, "attribute value longer than 65536 bytes at line 78");
  dxf_memory_source other(file);
  r = count_dxf(&other, tags({"PART"}));
  ASSERT_EQ(r.outcome, dxf_outcome::counted);
  EXPECT_EQ(r.objects[0].quantity, 1u);
}

dxf_groups layer_table(const dxf_groups& entries) {
  return dxf_groups{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "3"}} +
         entries + dxf_groups{{0, "ENDTAB"}, {0, "ENDSEC"}};
}
dxf_groups layer(const std::string& name, int flags, int colour) {
  return {{0, "LAYER"}, {2, name}, {70, std::to_string(flags)}, {62, std::to_string(colour)}};
}

TEST(dxf_cad, ReadsLayersFromTheInsertsAndTheLayerTable) {
  dxf_groups blocks = dxf_block("DESK", 0, insert_on("CHAIR", "0") + insert_on("LAMP", "LIGHT"));
  dxf_groups entities = insert_on("DESK", "new") + insert_on("DESK", "DEMOLISH") +
                        insert_on("DESK", "Off") + dxf_groups{{0, "INSERT"}, {2, "DESK"}};
  dxf_groups drawing = dxf_drawing("AC1009", "", blocks, entities);
  dxf_groups tables = layer_table(layer("0", 0, 7) + layer("NEW", 0, 1) + layer("DEMOLISH", 1, 2) +
                                  layer("OFF", 0, -3) + layer("LIGHT", 0, 4) +
                                  layer("new", 1, 1));  // the first entry of a name counts
  auto after_header = drawing.begin();
  while (after_header->value != "ENDSEC") ++after_header;
  ++after_header;
  dxf_groups with_tables(drawing.begin(), after_header);
  with_tables = with_tables + tables + dxf_groups(after_header, drawing.end());
  dxf_count_options layers;
  layers.layers = true;
  EXPECT_EQ(listed(with_tables, layers), (lines{"DESK 4", "CHAIR 4", "LAMP 4"}));
  // Frozen: the DESK on DEMOLISH and all it holds; off: the DESK on OFF and its
  // CHAIR on 0, but not its LAMP.
  EXPECT_EQ(listed(with_tables, layers, {{}, true}), (lines{"DESK 2", "CHAIR 2", "LAMP 3"}));
  EXPECT_EQ(listed(with_tables, layers, {{"!DEMO*", "!light"}, false}),
            (lines{"DESK 3", "CHAIR 3"}));
  // Without the layers read, no layer is known: every placement is on 0.
  EXPECT_EQ(listed(with_tables, {}, {{"!0"}, false}), lines{});
}

// A block of many children: the first few are found along the block's
// chain, the rest through an index made when the chain grows long; a child
// on another layer is never the one on layer 0 of the same name.
TEST(dxf_cad, ABlockOfManyChildrenCountsEachOnItsLayer) {
  dxf_groups inside = insert_on("P00", "X") + insert_on("P01", "X");
  for (int round = 0; round < 3; round++) {
    for (int i = 0; i < 12; i++) {
      inside = inside + insert_on((i < 10 ? "P0" : "P1") + std::to_string(i % 10), "0");
    }
  }
  dxf_groups drawing = dxf_drawing("AC1009", "", dxf_block("BOX", 0, inside),
                                   insert_on("BOX", "0") + insert_on("BOX", "0"));
  lines every = {"BOX 2", "P00 8", "P01 8"};
  lines without_x = {"BOX 2", "P00 6", "P01 6"};
  for (int i = 2; i < 12; i++) {
    std::string name = (i < 10 ? "P0" : "P1") + std::to_string(i % 10);
    every.push_back(name + " 6");
    without_x.push_back(name + " 6");
  }
  dxf_count_options layers;
  layers.layers = true;
  EXPECT_EQ(listed(drawing, layers), every);
  EXPECT_EQ(listed(drawing, layers, {{"!X"}, false}), without_x);
  // Without the layers read, every placement is on 0 and joins its name's.
  EXPECT_EQ(listed(drawing, {}), every);
}

}  // namespace
