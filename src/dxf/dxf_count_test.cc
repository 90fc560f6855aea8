#include "dxf/dxf_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dxf/dxf_reader.h"
#include "dxf_files.h"

namespace {

// The counts as "NAME QUANTITY" lines, "(undefined)" after names the drawing
// does not define; or "unreadable: WHY", or "given up".
std::vector<std::string> listed(const dxf_count_result& r) {
  std::vector<std::string> lines;
  if (r.outcome == dxf_outcome::given_up) return {"given up"};
  if (r.outcome == dxf_outcome::unreadable) {
    EXPECT_TRUE(r.objects.empty());
    return {"unreadable: " + r.failure};
  }
  for (const dxf_object& o : r.objects) {
    lines.push_back(o.name + " " + std::to_string(o.quantity) + (o.defined ? "" : " (undefined)"));
  }
  if (r.missing_eof) lines.push_back("(no EOF)");
  return lines;
}

const dxf_test_form every_form[] = {dxf_test_form::ascii, dxf_test_form::ascii_crlf,
                                    dxf_test_form::binary_r12, dxf_test_form::binary};

// Counts the groups in every form and in blocks of several sizes: all must
// agree. Returns the ASCII count.
std::vector<std::string> count(const dxf_groups& groups) {
  std::vector<std::string> first;
  for (dxf_test_form form : every_form) {
    std::string file = dxf_file(groups, form);
    for (const std::vector<std::size_t>& sizes :
         std::vector<std::vector<std::size_t>>{{}, {1}, {7, 3, 130}}) {
      dxf_memory_source source(file, sizes);
      std::vector<std::string> lines = listed(count_dxf(&source));
      if (first.empty()) {
        first = lines;
      } else if (form == dxf_test_form::ascii || form == dxf_test_form::ascii_crlf ||
                 first[0].rfind("unreadable", 0) != 0) {
        // Failures name lines in ASCII files and bytes in binary ones.
        EXPECT_EQ(lines, first) << "form " << static_cast<int>(form) << ", " << sizes.size();
      }
    }
  }
  return first;
}

using lines = std::vector<std::string>;

dxf_groups r12(const dxf_groups& blocks, const dxf_groups& entities) {
  return dxf_drawing("AC1009", "ANSI_1252", blocks, entities);
}

TEST(dxf_count, MultipliesNestedPlacementsThroughEveryDepth) {
  dxf_groups blocks = dxf_block("ROOM", 0, dxf_insert("TABLE", 2, 1) + dxf_insert("LAMP")) +
                      dxf_block("TABLE", 0, dxf_insert("CHAIR", 1, 3) + dxf_insert("CUP")) +
                      dxf_block("CHAIR", 0, {}) + dxf_block("LAMP", 0, {}) +
                      dxf_block("SPARE", 0, dxf_insert("CHAIR"));
  dxf_groups entities = dxf_insert("ROOM", 1, 2) + dxf_insert("CHAIR") + dxf_insert("TABLE");
  // ROOM 2; TABLE 2*2 + 1; CHAIR 5*3 + 1; LAMP 2; CUP 5; SPARE is never placed.
  EXPECT_EQ(count(r12(blocks, entities)),
            (lines{"ROOM 2", "TABLE 5", "CHAIR 16", "LAMP 2", "SPARE 0", "CUP 5 (undefined)"}));
}

TEST(dxf_count, CountsGridsOfAtLeastOneByOne) {
  dxf_groups entities = dxf_insert("A", 3, 4) + dxf_insert("A", 0, 5) + dxf_insert("A", -2, -7) +
                        dxf_insert("A", 32767, 32767);
  EXPECT_EQ(count(r12(dxf_block("A", 0, {}), entities)),
            (lines{"A " + std::to_string(12 + 5 + 1 + 32767ull * 32767)}));
}

TEST(dxf_count, LeavesPaperSpaceOut) {
  dxf_groups entities = dxf_insert("DESK", 1, 1, true) + dxf_insert("DESK") +
                        dxf_groups{{0, "INSERT"}, {67, "0"}, {2, "DESK"}} +
                        dxf_insert("TITLE", 1, 1, true);
  // Within a block, a 67 says nothing: the block is placed where its INSERT is.
  dxf_groups blocks = dxf_block("DESK", 0, {}) +
                      dxf_block("SET", 0, dxf_groups{{0, "INSERT"}, {67, "1"}, {2, "DESK"}});
  EXPECT_EQ(count(r12(blocks, entities + dxf_insert("SET"))), (lines{"DESK 3", "SET 1"}));
}

TEST(dxf_count, TakesAttributesAsPartOfTheirInsert) {
  dxf_groups entities = dxf_insert("TAG") + dxf_groups{{66, "1"},   {0, "ATTRIB"}, {2, "NUMBER"},
                                                       {1, "17"},   {70, "0"},     {0, "ATTRIB"},
                                                       {2, "ROOM"}, {1, "B"},      {0, "SEQEND"}} +
                        dxf_insert("TAG");
  EXPECT_EQ(count(r12(dxf_block("TAG", 2, {}), entities)), (lines{"TAG 2"}));
}

TEST(dxf_count, NeitherCountsNorDescendsIntoStarBlocks) {
  dxf_groups blocks =
      dxf_block("*Model_Space", 0, {}) + dxf_block("*Paper_Space", 0, dxf_insert("FRAME")) +
      dxf_block("$Model_Space", 0, {}) + dxf_block("$PAPER_SPACE", 0, dxf_insert("FRAME")) +
      dxf_block("$SPACER", 0, {}) + dxf_block("*U4", 1, dxf_insert("BOLT")) +
      dxf_block("*D2", 1, {}) + dxf_block("FRAME", 0, {}) + dxf_block("BOLT", 0, {});
  dxf_groups entities =
      dxf_insert("*U4") + dxf_insert("*U4") + dxf_insert("BOLT") + dxf_insert("*X9");
  EXPECT_EQ(count(r12(blocks, entities)), (lines{"$SPACER 0", "FRAME 0", "BOLT 1"}));
}

// The table entries of a drawing whose anonymous block *U7 is a copy of the
// dynamic block DOOR: its record carries the handle of DOOR's record.
dxf_groups dynamic_tables(const std::string& copy_tag) {
  return {{0, "SECTION"},
          {2, "TABLES"},
          {0, "TABLE"},
          {2, "BLOCK_RECORD"},
          {5, "1"},
          {70, "3"},
          {0, "BLOCK_RECORD"},
          {5, "1F"},
          {100, "AcDbSymbolTableRecord"},
          {2, "DOOR"},
          {0, "BLOCK_RECORD"},
          {5, "2A"},
          {2, "*U7"},
          {1001, "ACAD"},
          {1000, "x"},
          {1005, "1F"},
          {1001, copy_tag},
          {1070, "1"},
          {1005, "1f"},
          {0, "BLOCK_RECORD"},
          {5, "2B"},
          {2, "*U8"},
          {0, "ENDTAB"},
          {0, "ENDSEC"}};
}

// What an application group holds is the application's: a 70 or 71 there
// multiplies nothing, a 2 renames nothing, a 67 moves nothing to paper
// space; the INSERT's own groups after the group count again.
TEST(dxf_count, StepsOverApplicationGroupsWhole) {
  dxf_groups blocks = dxf_block("DESK", 0, {}) + dxf_block("CHAIR", 0, {});
  dxf_groups entities = {{0, "INSERT"},  {102, "{ACAD_REACTORS"}, {70, "5"},   {71, "3"},
                         {2, "CHAIR"},   {67, "1"},               {330, "1F"}, {102, "}"},
                         {2, "DESK"},    {0, "INSERT"},           {2, "DESK"}, {102, "{MYAPP"},
                         {70, "x"},      {102, "}"},              {71, "2"},   {0, "INSERT"},
                         {2, "CHAIR"},   {102, "{OPEN"},          {70, "4"}};
  // A group left open ends with its entity.
  entities = entities + dxf_insert("CHAIR");
  EXPECT_EQ(count(r12(blocks, entities)), (lines{"DESK 3", "CHAIR 2"}));
  // Within a block's own placements too; and an entity that has no name
  // but in its application group has none.
  dxf_groups nested = dxf_block("ROOM", 0,
                                dxf_groups{{0, "INSERT"}, {102, "{A"}, {70, "9"}, {102, "}"},
                                           {2, "DESK"}}) +
                      blocks;
  EXPECT_EQ(count(r12(nested, dxf_insert("ROOM"))), (lines{"ROOM 1", "DESK 1", "CHAIR 0"}));
  dxf_groups nameless = {{0, "INSERT"}, {102, "{A"}, {2, "DESK"}, {102, "}"}};
  EXPECT_EQ(count(r12(blocks, nameless)), (lines{"unreadable: INSERT without a block name at line 97"}));
}

// dxflib 2.0 ends its HEADER too early and goes on with header variables:
// they are the header's, and the drawing is read.
TEST(dxf_count, ReadsOnAHeaderThatDxflibEndedEarly) {
  // The version after the early ENDSEC is the one that holds: UTF-8 names.
  dxf_groups drawing = {{0, "SECTION"}, {2, "HEADER"},   {9, "$ACADVER"}, {1, "AC1015"},
                        {9, "$HANDSEED"}, {5, "FFFF"},   {0, "ENDSEC"},   {9, "$ACADVER"},
                        {1, "AC1021"},  {9, "$DIMASZ"},  {40, "3.0"},     {0, "ENDSEC"},
                        {0, "SECTION"}, {2, "BLOCKS"}};
  drawing = drawing + dxf_block("Caf\xE9", 0, {}) +
            dxf_groups{{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}} + dxf_insert("Caf\xE9") +
            dxf_groups{{0, "ENDSEC"}, {0, "EOF"}};
  EXPECT_EQ(count(drawing), (lines{"Caf\xEF\xBF\xBD 1"}));
  // Anything else after the HEADER's ENDSEC is still outside a section.
  dxf_groups stray = {{0, "SECTION"}, {2, "HEADER"}, {0, "ENDSEC"}, {70, "1"}, {0, "EOF"}};
  EXPECT_EQ(count(stray), (lines{"unreadable: group outside a section at line 7"}));
  dxf_groups late = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "ENDSEC"}, {9, "$ACADVER"}, {0, "EOF"}};
  EXPECT_EQ(count(late), (lines{"unreadable: group outside a section at line 7"}));
}

TEST(dxf_count, CountsAnonymousCopiesOfDynamicBlocksAsTheirBlock) {
  dxf_groups blocks = dxf_block("DOOR", 0, dxf_insert("HANDLE", 2, 1)) +
                      dxf_block("HANDLE", 0, {}) + dxf_block("*U7", 1, dxf_insert("HANDLE")) +
                      dxf_block("*U8", 1, {});
  dxf_groups entities =
      dxf_insert("*U7") + dxf_insert("*U7") + dxf_insert("DOOR") + dxf_insert("*U8");
  dxf_groups drawing = dxf_drawing("AC1018", "ANSI_1252", blocks, entities);
  dxf_groups with_tables(drawing.begin(), drawing.begin() + 11);  // after the HEADER section
  ASSERT_EQ(with_tables.back().value, "ENDSEC");
  dxf_groups rest(drawing.begin() + 11, drawing.end());
  // The copies count as DOOR; each places what its own definition holds (a
  // state of the dynamic block may show fewer HANDLEs than its definition).
  EXPECT_EQ(count(with_tables + dynamic_tables("AcDbBlockRepBTag") + rest),
            (lines{"DOOR 3", "HANDLE 4"}));
  // Only that application's handle tells; another's says nothing.
  EXPECT_EQ(count(with_tables + dynamic_tables("OtherApp") + rest), (lines{"DOOR 1", "HANDLE 2"}));
}

TEST(dxf_count, CountsExternalReferencesByNameWithoutDescending) {
  dxf_groups blocks = dxf_block("SITE", 4, dxf_insert("TREE")) + dxf_block("PART", 8, {}) +
                      dxf_block("XREF|PUMP", 16, dxf_insert("VALVE")) + dxf_block("TREE", 0, {});
  dxf_groups entities = dxf_insert("SITE") + dxf_insert("PART", 2, 1) + dxf_insert("XREF|PUMP");
  EXPECT_EQ(count(r12(blocks, entities)),
            (lines{"SITE 1", "PART 2", "XREF|PUMP 1", "TREE 0", "VALVE 1 (undefined)"}));
}

TEST(dxf_count, RefusesABlockThatContainsItself) {
  EXPECT_EQ(count(r12(dxf_block("A", 0, dxf_insert("a")), dxf_insert("A"))),
            (lines{"unreadable: block 'A' contains itself"}));
  dxf_groups through_others = dxf_block("TOP", 0, dxf_insert("B")) +
                              dxf_block("B", 0, dxf_insert("C") + dxf_insert("D")) +
                              dxf_block("C", 0, dxf_insert("B")) + dxf_block("D", 0, {});
  // Never placed, it still contains itself.
  EXPECT_EQ(count(r12(through_others, {})), (lines{"unreadable: block 'B' contains itself"}));
}

TEST(dxf_count, ListsUndefinedNamesInTheOrderFirstPlaced) {
  dxf_groups blocks = dxf_block("Desk", 0, dxf_insert("pen")) + dxf_block("LAMP", 0, {});
  dxf_groups entities = dxf_insert("Plant") + dxf_insert("DESK") + dxf_insert("desk") +
                        dxf_insert("PLANT") + dxf_insert("Pen") + dxf_insert("Bin", 1, 1, true);
  // pen is first placed within Desk, whose definition comes before the entities.
  EXPECT_EQ(count(r12(blocks, entities)),
            (lines{"Desk 2", "LAMP 0", "pen 3 (undefined)", "Plant 2 (undefined)"}));
}

TEST(dxf_count, NamesAndOrdersUndefinedNamesByThePlacementsThatCount) {
  // Shelf is never placed and Frame only in paper space, and *U9 is no
  // object: what they hold places nothing. Rug, placed nowhere else, keeps
  // its place (for -O), with nothing counted.
  dxf_groups blocks = dxf_block("Shelf", 0, dxf_insert("plant") + dxf_insert("Rug")) +
                      dxf_block("Frame", 0, dxf_insert("bin")) +
                      dxf_block("*U9", 1, dxf_insert("LAMP")) +
                      dxf_block("Desk", 0, dxf_insert("Lamp"));
  dxf_groups entities = dxf_insert("Frame", 1, 1, true) + dxf_insert("*U9") + dxf_insert("BIN") +
                        dxf_insert("PLANT") + dxf_insert("Desk") + dxf_insert("bin");
  EXPECT_EQ(count(r12(blocks, entities)),
            (lines{"Shelf 0", "Frame 0", "Desk 1", "Rug 0 (undefined)", "Lamp 1 (undefined)",
                   "BIN 2 (undefined)", "PLANT 1 (undefined)"}));
}

TEST(dxf_count, CountsTheFirstOfTwoDefinitionsOfAName) {
  dxf_groups blocks = dxf_block("DESK", 0, dxf_insert("LEG", 4, 1)) +
                      dxf_block("desk", 0, dxf_insert("LEG", 3, 1)) +
                      dxf_block("DESK", 0, dxf_insert("FOOT"));
  EXPECT_EQ(count(r12(blocks, dxf_insert("Desk"))), (lines{"DESK 1", "LEG 4 (undefined)"}));
}

TEST(dxf_count, DecodesNamesAndComparesThemDecoded) {
  // R12 in the Western code page: a byte and an escape of the same letter
  // are one name, spelled as first defined; a name in valid multi-byte UTF-8
  // is read as UTF-8, and is then the name its escape spells.
  dxf_groups blocks = dxf_block("Caf\xE9", 0, {}) + dxf_block("\\U+4E2D", 0, {});
  dxf_groups entities =
      dxf_insert("CAF\\U+00E9") + dxf_insert("caf\xE9") + dxf_insert("\xE4\xB8\xAD");
  EXPECT_EQ(count(dxf_drawing("AC1009", "ANSI_1252", blocks, entities)),
            (lines{"Caf\xC3\xA9 2", "\xE4\xB8\xAD 1"}));
  // From R2007 on, names are UTF-8 whatever the code page.
  EXPECT_EQ(count(dxf_drawing("AC1021", "ANSI_1252", blocks, entities)),
            (lines{"Caf\xEF\xBF\xBD 1", "\xE4\xB8\xAD 1", "CAF\xC3\xA9 1 (undefined)"}));
  // And in the code page the header names.
  EXPECT_EQ(count(dxf_drawing("AC1015", "ANSI_932", dxf_block("\x82\xA0", 0, {}),
                              dxf_insert("\\M+182A0"))),
            (lines{"\xE3\x81\x82 1"}));
}

TEST(dxf_count, CountsPastAMissingEofAndWithoutSections) {
  dxf_groups drawing = r12(dxf_block("A", 0, {}), dxf_insert("A"));
  drawing.pop_back();
  EXPECT_EQ(count(drawing), (lines{"A 1", "(no EOF)"}));
  // A library of blocks: nothing placed.
  dxf_groups library = {{0, "SECTION"}, {2, "BLOCKS"}};
  library = library + dxf_block("A", 0, {}) + dxf_block("B", 0, dxf_insert("A")) +
            dxf_groups{{0, "ENDSEC"}, {0, "EOF"}};
  EXPECT_EQ(count(library), (lines{"A 0", "B 0"}));
  // Only entities, in a section of another name first; comments anywhere.
  dxf_groups bare = {{0, "SECTION"}, {2, "CLASSES"},           {0, "CLASS"},   {1, "INSERT"},
                     {0, "ENDSEC"},  {999, "written by hand"}, {0, "SECTION"}, {2, "ENTITIES"}};
  bare = bare + dxf_insert("X") + dxf_groups{{999, "done"}, {0, "ENDSEC"}, {0, "EOF"}};
  EXPECT_EQ(count(bare), (lines{"X 1 (undefined)"}));
  EXPECT_EQ(count({{0, "EOF"}}), (lines{}));
  // Ended between sections, without EOF: whatever is missing, the count
  // says that the drawing was cut, before its entities as after them.
  dxf_groups header_only = {
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}};
  EXPECT_EQ(count(header_only), (lines{"(no EOF)"}));
  dxf_groups blocks_only = {{0, "SECTION"}, {2, "BLOCKS"}};
  blocks_only = blocks_only + dxf_block("A", 0, dxf_insert("B")) + dxf_groups{{0, "ENDSEC"}};
  EXPECT_EQ(count(blocks_only), (lines{"A 0", "B 0 (undefined)", "(no EOF)"}));
}

TEST(dxf_count, ReadsNothingAfterEof) {
  std::string file = dxf_file(r12(dxf_block("A", 0, {}), dxf_insert("A")), dxf_test_form::ascii);
  dxf_memory_source source(file + "garbage\n\x01\x02", {});
  EXPECT_EQ(listed(count_dxf(&source)), (lines{"A 1"}));
}

TEST(dxf_count, RefusesSectionsThatDoNotNest) {
  struct damaged_case {
    const char* what;
    dxf_groups groups;
    const char* failure;
  };
  const dxf_groups a = dxf_block("A", 0, {});
  const damaged_case cases[] = {
      {"a group before any section", {{2, "X"}, {0, "EOF"}}, "group outside a section at line 1"},
      {"an entity between sections",
       {{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "LINE"}},
       "group outside a section at line 7"},
      {"a section without a name", {{0, "SECTION"}, {8, "X"}}, "section without a name at line 1"},
      {"a SECTION within one",
       {{0, "SECTION"}, {2, "HEADER"}, {0, "SECTION"}},
       "SECTION inside a section at line 5"},
      {"EOF within a section",
       {{0, "SECTION"}, {2, "ENTITIES"}, {0, "EOF"}},
       "EOF inside a section at line 5"},
      {"the file ends within a section",
       {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}},
       "file ends inside a section at line 7"},
      {"the file ends after SECTION", {{0, "SECTION"}}, "file ends inside a section at line 3"},
      {"an empty file", {}, "file ends before any section at line 1"},
      {"BLOCK within a block",
       {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "A"}, {0, "BLOCK"}, {2, "B"}},
       "BLOCK before ENDBLK at line 9"},
      {"ENDBLK outside a block",
       {{0, "SECTION"}, {2, "BLOCKS"}, {0, "ENDBLK"}},
       "ENDBLK without BLOCK at line 5"},
      {"an entity outside a block",
       {{0, "SECTION"}, {2, "BLOCKS"}, {0, "INSERT"}, {2, "A"}},
       "entity outside a block at line 5"},
      {"ENDSEC within a block",
       {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "A"}, {0, "ENDSEC"}},
       "ENDSEC before ENDBLK at line 9"},
      {"a BLOCK without a name",
       {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {70, "0"}, {0, "ENDBLK"}},
       "BLOCK without a name at line 5"},
      {"an INSERT without a name",
       {{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, ""}, {10, "1"}, {0, "ENDSEC"}},
       "INSERT without a block name at line 5"},
  };
  for (const damaged_case& c : cases) {
    EXPECT_EQ(count(c.groups), (lines{std::string("unreadable: ") + c.failure})) << c.what;
  }
  // Values that only text can get wrong, with the line of the value.
  struct text_case {
    const char* what;
    std::string file;
    const char* failure;
  };
  const text_case texts[] = {
      {"columns that are no number",
       "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n70\nthree\n0\nENDSEC\n0\nEOF\n",
       "value is not a number at line 10"},
      {"a space that is no number",
       "0\nSECTION\n2\nENTITIES\n0\nINSERT\n67\n\n2\nA\n0\nENDSEC\n0\nEOF\n",
       "value is not a number at line 8"},
      {"a name too long to hold",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n" + std::string(dxf_max_held_value + 1, 'N') + "\n",
       "name longer than 65536 bytes at line 7"},
  };
  for (const text_case& c : texts) {
    dxf_memory_source source(c.file, {});
    EXPECT_EQ(listed(count_dxf(&source)), (lines{std::string("unreadable: ") + c.failure}))
        << c.what;
  }
  // A binary file's failures name its bytes.
  dxf_memory_source binary(
      dxf_file({{0, "SECTION"}, {2, "ENTITIES"}, {0, "EOF"}}, dxf_test_form::binary), {});
  EXPECT_EQ(listed(count_dxf(&binary)), (lines{"unreadable: EOF inside a section at byte 43"}));
}

TEST(dxf_count, SaturatesCountsTooLargeForSixtyFourBits) {
  dxf_groups blocks;
  for (int level = 0; level < 4; level++) {
    blocks = blocks + dxf_block("L" + std::to_string(level), 0,
                                dxf_insert("L" + std::to_string(level + 1), 32767, 32767));
  }
  std::vector<std::string> counted = count(r12(blocks, dxf_insert("L0", 32767, 32767)));
  ASSERT_EQ(counted.size(), 5u);
  // 32767^4 placements of L1 fit in 64 bits; 32767^6 of L2 do not.
  EXPECT_EQ(counted[1], "L1 " + std::to_string(32767ull * 32767 * 32767 * 32767));
  EXPECT_EQ(counted[2], "L2 " + std::to_string(UINT64_MAX));
  EXPECT_EQ(counted[3], "L3 " + std::to_string(UINT64_MAX));
  EXPECT_EQ(counted[4], "L4 " + std::to_string(UINT64_MAX) + " (undefined)");
}

TEST(dxf_count, FollowsLongChainsOfBlocks) {
  dxf_groups blocks;
  const int depth = 20000;
  for (int level = 0; level < depth; level++) {
    for (dxf_test_group g : dxf_groups{{0, "BLOCK"},
                                       {2, "B" + std::to_string(level)},
                                       {0, "INSERT"},
                                       {2, "B" + std::to_string(level + 1)},
                                       {0, "ENDBLK"}}) {
      blocks.push_back(g);
    }
  }
  dxf_groups drawing = r12(blocks, dxf_insert("B0") + dxf_insert("B0"));
  dxf_memory_source source(dxf_file(drawing, dxf_test_form::binary), {});
  dxf_count_result r = count_dxf(&source);
  ASSERT_EQ(r.outcome, dxf_outcome::counted);
  ASSERT_EQ(r.objects.size(), depth + 1u);
  EXPECT_EQ(r.objects[depth - 1].quantity, 2u);
  EXPECT_EQ(r.objects[depth].name, "B" + std::to_string(depth));
  // Closing the chain into a loop refuses it, naming the first block defined.
  drawing = r12(blocks + dxf_groups{{0, "BLOCK"},
                                    {2, "B" + std::to_string(depth)},
                                    {0, "INSERT"},
                                    {2, "B1"},
                                    {0, "ENDBLK"}},
                dxf_insert("B0"));
  dxf_memory_source loop(dxf_file(drawing, dxf_test_form::binary), {});
  EXPECT_EQ(listed(count_dxf(&loop)), (lines{"unreadable: block 'B1' contains itself"}));
}

TEST(dxf_count, AGivenUpReadCountsNothing) {
  std::string file = dxf_file(r12(dxf_block("A", 0, {}), dxf_insert("A")), dxf_test_form::ascii);
  for (long at = 0; at < 5; at++) {
    dxf_memory_source source(file, {40}, at);
    dxf_count_result r = count_dxf(&source);
    EXPECT_EQ(r.outcome, dxf_outcome::given_up);
    EXPECT_TRUE(r.objects.empty());
  }
}

}  // namespace

namespace {

TEST(dxf_count, ACutFileIsRefusedOrCountedAsCut) {
  dxf_groups blocks = dxf_block("ROOM", 0, dxf_insert("TABLE", 2, 1)) + dxf_block("TABLE", 0, {});
  dxf_groups drawing = r12(blocks, dxf_insert("ROOM") + dxf_insert("LAMP"));
  const lines whole = {"ROOM 1", "TABLE 2", "LAMP 1 (undefined)"};
  // What a file cut between its sections holds: after the header, after the
  // blocks, after the entities.
  const std::vector<lines> cut_between = {
      {"(no EOF)"}, {"ROOM 0", "TABLE 0", "(no EOF)"}, {"ROOM 1", "TABLE 2", "LAMP 1 (undefined)", "(no EOF)"}};
  for (dxf_test_form form : every_form) {
    std::string file = dxf_file(drawing, form);
    // Where the value EOF is whole: its line end may be cut, its zero byte not.
    std::size_t eof_whole = file.size() - (form == dxf_test_form::ascii        ? 1
                                           : form == dxf_test_form::ascii_crlf ? 2
                                                                               : 0);
    std::size_t counted_cuts = 0;
    std::vector<bool> seen(cut_between.size(), false);
    for (std::size_t cut = 0; cut <= file.size(); cut++) {
      dxf_memory_source source(file.substr(0, cut), {5});
      std::vector<std::string> counted = listed(count_dxf(&source));
      if (counted.size() == 1 && counted[0].rfind("unreadable: ", 0) == 0) continue;
      counted_cuts++;
      if (cut >= eof_whole) {
        ASSERT_EQ(counted, whole) << "form " << static_cast<int>(form) << ", cut at " << cut;
        continue;
      }
      // Never a count that passes for whole: the cut is always said.
      bool between = false;
      for (std::size_t i = 0; i < cut_between.size(); i++) {
        if (counted == cut_between[i]) between = seen[i] = true;
      }
      ASSERT_TRUE(between) << "form " << static_cast<int>(form) << ", cut at " << cut;
    }
    for (std::size_t i = 0; i < cut_between.size(); i++) {
      EXPECT_TRUE(seen[i]) << "form " << static_cast<int>(form) << ", cut " << i;
    }
    // The cuts within the line ends after each ENDSEC and within the EOF
    // group, and none within a section.
    EXPECT_LE(counted_cuts, 3 * 14u);
    EXPECT_GE(counted_cuts, 4u);
  }
}

}  // namespace
