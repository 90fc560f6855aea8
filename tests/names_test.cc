#include "tarveld/names.h"

#include <gtest/gtest.h>

#include <string>

#include "case_names.h"

namespace {

struct names_case {
  std::string a, b;  // up to 8 bytes; shorter ones end in zero bytes
  bool match;
};

class Names : public ::testing::TestWithParam<names_case> {};

// The search of slots compares keys; the cost lookup compares characters.
// Both must give the same answer for every pair.
TEST_P(Names, KeysMatchExactlyWhenNamesDo) {
  char a[8] = {}, b[8] = {};
  GetParam().a.copy(a, 8);
  GetParam().b.copy(b, 8);
  EXPECT_EQ(names_match(a, b), GetParam().match ? 1 : 0);
  EXPECT_EQ(names_match(b, a), GetParam().match ? 1 : 0);
  EXPECT_EQ(name_key(a) == name_key(b), GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Names,
    ::testing::Values(names_case{"DESK", "desk", true}, names_case{"DESK", "DES", false},
                      names_case{"", "", true}, names_case{"", "A", false},
                      names_case{"ABCDEFGH", "abcdefgh", true},
                      names_case{"ABCDEFGH", "ABCDEFGI", false},
                      names_case{std::string("A\0X", 3), std::string("A\0Y", 3), true},
                      names_case{"\xe4", "\xc4", false}, names_case{"[", "{", false},
                      names_case{"@", "`", false}, names_case{"PUMP ", "PUMP", false},
                      names_case{"zz", "ZZ", true}),
    row_name());

// Names of any length (DXF names, whole-line cost names, format words) fold
// as the eight-character names do: a to z alone, every byte compared.
TEST(WholeNames, FoldAToZAlone) {
  const names_case cases[] = {
      {"Office desk, oak", "OFFICE DESK, OAK", true},
      {"ABCDEFGHIJ", "abcdefghiK", false},
      {"\xe4pfel", "\xc4PFEL", false},
      {"LAMP", "LAMP ", false},
      {"[x]", "{X}", false},
      {"csv", "CSV", true},
      {std::string("A\0X", 3), std::string("A\0Y", 3), false},
      {"", "", true},
  };
  for (const names_case& c : cases) {
    EXPECT_EQ(same_folded_name(c.a, c.b), c.match) << c.a << " " << c.b;
    EXPECT_EQ(same_folded_name(c.b, c.a), c.match) << c.a << " " << c.b;
    EXPECT_EQ(folded_name(c.a) == folded_name(c.b), c.match) << c.a << " " << c.b;
  }
  EXPECT_EQ(folded_name("aZ\xe4`{q"), "AZ\xe4`{Q");
}

}  // namespace
