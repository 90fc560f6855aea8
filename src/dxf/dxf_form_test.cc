/*
 * Pins down how a DXF drawing is told from its first bytes, how a reader must start on it, and
 * which file names count as DXF. Two of the tests run over tables of heads, where the description
 * in a row is printed when its expectation fails. Several inputs sit right at a limit or one byte
 * off it: the 22-byte sentinel, the 24 bytes that settle the width of binary codes, and the
 * 128-byte head. The drawings with legacy titles come from build_drawing and must not be taken for
 * DXF.
 */
#include "dxf/dxf_form.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing_builder.h"

namespace {

// Takes a std::string so that a head can hold zero bytes: its size goes along, and nothing stops
// at the first NUL.
dxf_form form_of(const std::string& head) {
  return dxf_form_of(reinterpret_cast<const unsigned char*>(head.data()), head.size());
}

struct form_case {
  const char* what;
  std::string head;
  dxf_form form;
};

TEST(dxf_form, TellsDrawingsByTheirFirstBytes) {
  // The length is given because the last byte of the sentinel is a NUL: built from the literal
  // alone, the string would stop before it, at 21 bytes.
  const std::string sentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
  // Near misses differ from a good head in one detail. In "blank line between", the one LF after
  // the code is passed, and the next byte is another LF where the S must be. In "a comment with a
  // zero byte", the comment is not passed, so the 9 of 999 stands where the code 0 is needed.
  const form_case cases[] = {
      {"R12 as written", "  0\nSECTION\n  2\nHEADER\n", dxf_form::ascii},
      {"no padding", "0\nSECTION\n", dxf_form::ascii},
      {"CR LF", "  0\r\nSECTION\r\n  2\r\n", dxf_form::ascii},
      {"byte-order mark", "\xEF\xBB\xBF  0\nSECTION\n", dxf_form::ascii},
      {"blank lines and tabs first", "\n\r\n \t\n\t0\t \nSECTION\r\n", dxf_form::ascii},
      {"binary sentinel", sentinel + std::string("\0SECTION\0", 9), dxf_form::binary},
      {"binary sentinel alone", sentinel, dxf_form::binary},
      {"sentinel cut short", sentinel.substr(0, 21), dxf_form::none},
      {"sentinel without its zero byte", sentinel.substr(0, 21) + "x", dxf_form::none},
      {"SECTION without a line end", "  0\nSECTION", dxf_form::none},
      {"SECTION followed by more", "  0\nSECTIONS\n", dxf_form::none},
      {"lower case", "  0\nsection\n", dxf_form::none},
      {"another code", " 10\nSECTION\n", dxf_form::none},
      {"code 0 with a sign", "+0\nSECTION\n", dxf_form::none},
      {"a CR alone ends no line", "  0\rSECTION\r", dxf_form::none},
      {"blank line between", "  0\n\nSECTION\n", dxf_form::none},
      {"a writer's comment first", "999\ndxfrw 0.5.11\n0\nSECTION\n", dxf_form::ascii},
      {"two comments, padded", "999\r\ndxflib 2.2.0.0\r\n999\n\n  0\nSECTION\n", dxf_form::ascii},
      {"a comment cut off", "999\ndxfrw", dxf_form::none},
      {"a comment code with no value line", "999\n", dxf_form::none},
      {"a comment with a zero byte", std::string("999\nA\0\n0\nSECTION\n", 17), dxf_form::none},
      {"empty", "", dxf_form::none},
      {"byte-order mark alone", "\xEF\xBB\xBF", dxf_form::none},
      {"the first group past the head", std::string(dxf_head_size, ' ') + "0\nSECTION\n",
       dxf_form::none},
  };
  for (const form_case& c : cases) EXPECT_EQ(form_of(c.head), c.form) << c.what;
}

TEST(dxf_form, LooksAtNoMoreThanTheHead) {
  // 118 line feeds and the 10 bytes of the group fill the head exactly, so the line end after
  // SECTION is byte 128, the last one looked at.
  std::string head = std::string(dxf_head_size - 10, '\n') + "0\nSECTION\n";
  ASSERT_EQ(head.size(), dxf_head_size);
  EXPECT_EQ(form_of(head), dxf_form::ascii);
  // One blank more, and the line end after SECTION falls outside.
  EXPECT_EQ(form_of("\n" + head), dxf_form::none);
}

TEST(dxf_form, LegacyDrawingsWhoseTitlesLookLikeAGroupStayLegacy) {
  // Each title is shorter than 9 bytes, so its zero byte breaks the match. After "0\nSECTIO" it
  // stands in place of the N; in "999\nx\n0\n" the comment and the code 0 are passed, and it
  // stands where SECTION must begin.
  for (const char* title : {"  0", "0", "  0\n", "0\nSECTIO", "\n0\nSECTI", "999\nx\n0\n"}) {
    std::string drawing = build_drawing({title, {{1, 2}}, {{"DESK", 1, {}}, {"LAMP", 2, {}}}});
    EXPECT_EQ(form_of(drawing), dxf_form::none) << title;
  }
}

TEST(dxf_form, TellsAReaderHowToReadAndWhereTheFirstGroupIs) {
  const std::string sentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
  struct start_case {
    const char* what;
    std::string head;
    bool binary, one_byte_codes;
    std::uint64_t offset;
  } cases[] = {
      {"R12 binary", sentinel + std::string("\0SECTION\0", 9), true, true, 22},
      {"later binary", sentinel + std::string("\0\0SECTION\0", 10), true, false, 22},
      {"binary, one zero after the sentinel", sentinel + std::string("\0", 1), true, true, 22},
      {"binary, zero then a code byte", sentinel + std::string("\0\x02", 2), true, true, 22},
      {"sentinel alone", sentinel, true, true, 22},
      {"ASCII", "  0\nSECTION\n", false, false, 0},
      {"ASCII with a byte-order mark", "\xEF\xBB\xBF  0\nSECTION\n", false, false, 3},
      {"byte-order mark alone", "\xEF\xBB\xBF", false, false, 3},
      {"a mark cut short", "\xEF\xBB", false, false, 0},
      // Known by its name alone: read as ASCII, which refuses it.
      {"no DXF head", "junk", false, false, 0},
      {"empty", "", false, false, 0},
      {"sentinel cut short", sentinel.substr(0, 21), false, false, 0},
  };
  for (const start_case& c : cases) {
    dxf_reader_start s =
        dxf_start_of(reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size());
    EXPECT_EQ(s.binary, c.binary) << c.what;
    EXPECT_EQ(s.one_byte_codes, c.one_byte_codes) << c.what;
    EXPECT_EQ(s.offset, c.offset) << c.what;
    EXPECT_EQ(s.line, 1u) << c.what;
    // What lies past the first dxf_start_size bytes tells nothing.
    std::string longer = c.head + std::string(64, '\0');
    // Shorter heads are left out because the added zeros would be looked at: the sentinel alone,
    // followed by two zeros, would turn from one-byte to two-byte codes.
    if (c.head.size() >= dxf_start_size) {
      dxf_reader_start t =
          dxf_start_of(reinterpret_cast<const unsigned char*>(longer.data()), longer.size());
      EXPECT_EQ(t.binary, s.binary) << c.what;
      EXPECT_EQ(t.one_byte_codes, s.one_byte_codes) << c.what;
      EXPECT_EQ(t.offset, s.offset) << c.what;
    }
  }
}

TEST(dxf_form, TellsTheExtensionInAnyCase) {
  EXPECT_TRUE(has_dxf_extension("PLAN.DXF"));
  EXPECT_TRUE(has_dxf_extension("plan.dxf"));
  EXPECT_TRUE(has_dxf_extension("dir/Plan.DxF"));
  EXPECT_TRUE(has_dxf_extension(".dxf"));
  EXPECT_FALSE(has_dxf_extension("PLAN.DWG"));
  // Only the end of the name counts, and the dot is part of what must match, so neither PLANDXF
  // nor a bare dxf passes.
  EXPECT_FALSE(has_dxf_extension("PLAN.DXF.BAK"));
  EXPECT_FALSE(has_dxf_extension("PLANDXF"));
  EXPECT_FALSE(has_dxf_extension("dxf"));
  EXPECT_FALSE(has_dxf_extension(""));
}

}  // namespace
