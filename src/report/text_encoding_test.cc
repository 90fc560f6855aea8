#include "report/text_encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

#define FFFD "\xEF\xBF\xBD"

struct text_case {
  std::string in;
  std::string out;
};

std::string utf8_of(std::string_view text) {
  return to_utf8(text, name_encoding::utf8);
}

TEST(CodePage437, ByteTable) {
  const text_case cases[] = {
      {"\x80", "\xC3\x87"},        // C cedilla
      {"\xE1", "\xC3\x9F"},        // sharp s, also read as beta in DOS days
      {"\xFF", "\xC2\xA0"},        // no-break space
      {"\xB0", "\xE2\x96\x91"},    // light shade
      {"\x9E", "\xE2\x82\xA7"},    // peseta sign
      {"\xFB", "\xE2\x88\x9A"},    // square root
      {"\xEC", "\xE2\x88\x9E"},    // infinity
      {"\xC5", "\xE2\x94\xBC"},    // box drawings cross
      {"CAF\x90", "CAF\xC3\x89"},  // E acute
      {std::string("A\0\x1F\x7F", 4), std::string("A\0\x1F\x7F", 4)},  // ASCII as it is
      {"", ""},
  };
  for (const text_case& c : cases) {
    EXPECT_EQ(to_utf8(c.in, name_encoding::dos_code_page), c.out) << c.in;
  }
}

// A slip in the table shows as two bytes giving one character, or as a
// byte giving a control or ASCII character, which the code page has none of
// in its upper half.
TEST(CodePage437, UpperHalfIsOneToOne) {
  std::set<std::string> seen;
  for (int byte = 0x80; byte <= 0xFF; byte++) {
    std::string one(1, static_cast<char>(byte));
    std::string decoded = to_utf8(one, name_encoding::dos_code_page);
    EXPECT_TRUE(decoded.size() == 2 || decoded.size() == 3) << byte;
    EXPECT_EQ(utf8_of(decoded), decoded) << byte;
    EXPECT_EQ(display_columns(decoded), 1u) << byte;
    EXPECT_GE(static_cast<unsigned char>(decoded[0]), 0xC2) << byte;
    if (decoded[0] == '\xC2') {
      EXPECT_GE(static_cast<unsigned char>(decoded[1]), 0xA0) << byte;
    }
    seen.insert(decoded);
  }
  EXPECT_EQ(seen.size(), 128u);
}

TEST(Utf8, WellFormedPassesThrough) {
  for (const char* text : {"DESK", "Caf\xC3\xA9", "\xE6\x9C\xBA\xE6\x9F\x9C", "\xF0\x9F\x98\x80",
                           "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF",
                           "\xC2\x80", "\xE0\xA0\x80", "\xF0\x90\x80\x80"}) {
    EXPECT_EQ(utf8_of(text), text) << text;
  }
}

// One U+FFFD for each maximal ill-formed part, as Python's decoder with
// errors="replace" makes them.
TEST(Utf8, IllFormedBecomesReplacementCharacters) {
  const text_case cases[] = {
      {"\xC0\xAF", FFFD FFFD},                                      // overlong "/"
      {"\xC1\xBF", FFFD FFFD},                                      // overlong
      {"\xE0\x80\xAF", FFFD FFFD FFFD},                             // overlong, three bytes
      {"\xE0\x9F\xBF", FFFD FFFD FFFD},                             // overlong U+07FF
      {"\xF0\x80\x80\xAF", FFFD FFFD FFFD FFFD},                    // overlong, four bytes
      {"\xF0\x8F\xBF\xBF", FFFD FFFD FFFD FFFD},                    // overlong U+FFFF
      {"\xED\xA0\x80", FFFD FFFD FFFD},                             // surrogate U+D800
      {"\xED\xBF\xBF", FFFD FFFD FFFD},                             // surrogate U+DFFF
      {"\xED\xA0\x80\xED\xB0\x80", FFFD FFFD FFFD FFFD FFFD FFFD},  // surrogate pair
      {"\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},                    // U+110000
      {"\xF5\x80\x80\x80", FFFD FFFD FFFD FFFD},                    // no such lead byte
      {"\xF8\x88\x80\x80\x80", FFFD FFFD FFFD FFFD FFFD},           // five-byte form
      {"\xFE", FFFD},
      {"\xFF", FFFD},
      {"\x80\xBF", FFFD FFFD},  // stray continuations
      {"A\xE2\x82", "A" FFFD},  // cut short at the end
      {"\xE2\x82x", FFFD "x"},  // cut short by ASCII
      {"\xF0\x9F\x98", FFFD},
      {"\xF0\x9F\x98x", FFFD "x"},
      {"\xC2", FFFD},
      {"\xE2(\xA1", FFFD "(" FFFD},
      {"DESK\xE9", "DESK" FFFD},  // Latin-1 taken for UTF-8
  };
  for (const text_case& c : cases) {
    std::string out = utf8_of(c.in);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_EQ(utf8_of(out), out) << c.in;
  }
}

struct columns_case {
  const char* text;
  std::size_t columns;
};

TEST(DisplayColumns, Table) {
  const columns_case cases[] = {
      {"", 0},
      {"DESK", 4},
      {"Armchair Large", 14},
      {"\xE6\x9C\xBA\xE6\x9F\x9C", 4},              // two CJK ideographs
      {"\xEF\xBC\xA1", 2},                          // fullwidth A
      {"\xEF\xBD\xB6", 1},                          // halfwidth katakana
      {"\xED\x95\x9C", 2},                          // a Hangul syllable
      {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 2},  // the same, in jamo
      {"Cafe\xCC\x81", 4},                          // e and a combining acute
      {"\xF0\x9F\x98\x80", 2},                      // an emoji
      {"\xE2\x9C\x93", 1},                          // a check mark, narrow
      {"x\xE2\x80\x8By", 2},                        // zero width space
      {"\xC2\xAD", 1},                              // soft hyphen, shown at a line break
      {"\xD8\x80", 1},                  // Arabic number sign, spanning the digits after it
      {"\xF0\xA0\x80\x80", 2},          // plane 2 ideograph
      {"\xE3\x89\x88", 2},              // circled number on a black square
      {"\xE2\x95\x94\xE2\x95\x90", 2},  // box drawings, narrow
      {"A\tB\x7F", 2},                  // controls take none
      {"\xC2\x85", 0},                  // C1 control
      {"\xFFx", 2},                     // ill-formed: U+FFFD
  };
  for (const columns_case& c : cases) {
    EXPECT_EQ(display_columns(c.text), c.columns) << c.text;
  }
}

}  // namespace

namespace {

// A name is never control in a data file, in either encoding; the rest of
// it is as to_utf8 makes it.
TEST(NameText, ControlCharactersBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(name_to_utf8(std::string("A\0\x1F\x7F\x1B\x80", 6), name_encoding::dos_code_page),
            "A" + r + r + r + r + "\xC3\x87");
  EXPECT_EQ(name_to_utf8("DESK\n999\nCHAIR", name_encoding::dos_code_page),
            "DESK" + r + "999" + r + "CHAIR");
  EXPECT_EQ(name_to_utf8("T\tX\r\xC3\xA9\xFF", name_encoding::utf8), "T" + r + "X" + r + "\xC3\xA9" + r);
  EXPECT_EQ(name_to_utf8("A B~", name_encoding::utf8), "A B~");
}

}  // namespace
