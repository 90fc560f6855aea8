#include "costs/named_costs.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"

namespace {

class NamedCosts : public ::testing::Test {
 protected:
  void SetUp() override {
    console.host = fake.services();
    console.out = out.file();
  }
  void load(const std::string& text) {
    costs = named_costs();
    fake.files["c.dat"] = text;
    ASSERT_EQ(load_named_cost_file(&console, &costs, "c.dat"), 1);
    EXPECT_EQ(fake.open_handles, 0);
  }
  // The unit cost of name, or -1 when the table has no entry for it.
  double cost_of(const std::string& name) {
    double unit = 0;
    return costs.find(name, &unit) ? unit : -1;
  }
  fake_host fake;
  output_capture out;
  operator_console console;
  named_costs costs;
};

TEST_F(NamedCosts, NameIsTheWholeLineWithoutItsOuterBlanks) {
  std::string long_name(300, 'L');
  load("\xEF\xBB\xBF  Office Chair, black \t\r\n12.50 each\r\n" + long_name + "\n3\n\nDESK\n1\n");
  EXPECT_EQ(costs.size(), 3u);
  EXPECT_EQ(cost_of("Office Chair, black"), 12.5);
  EXPECT_EQ(cost_of("OFFICE CHAIR, BLACK"), 12.5) << "a to z fold";
  EXPECT_EQ(cost_of("Office Chair"), -1) << "no cut at 8 characters";
  EXPECT_EQ(cost_of(long_name), 3) << "no cut at 85 characters";
  EXPECT_EQ(cost_of("desk"), 1);
}

TEST_F(NamedCosts, SameRulesOtherwise) {
  // Ctrl-Z ends the data; the first entry of a name counts; a last name
  // without a cost line is an item at 0; non-ASCII letters are not folded.
  load("Stuhl \xC3\xA4\n5\nSTUHL \xC3\xA4\n7\n\xEF\xBB\xBFX\n2\nLast\n\x1aHidden\n9\n");
  EXPECT_EQ(cost_of("stuhl \xC3\xA4"), 5);
  EXPECT_EQ(cost_of("Stuhl \xC3\x84"), -1);
  EXPECT_EQ(cost_of("\xEF\xBB\xBFX"), 2) << "a mark within the file is part of a name";
  EXPECT_EQ(cost_of("Last"), 0);
  EXPECT_EQ(cost_of("Hidden"), -1);
}

TEST_F(NamedCosts, HasNoCapOnEntries) {
  std::string text;
  for (int i = 0; i < 1000; i++)
    text += "ITEM" + std::to_string(i) + "\n" + std::to_string(i) + "\n";
  load(text);
  EXPECT_EQ(costs.size(), 1000u);
  EXPECT_EQ(cost_of("ITEM999"), 999);
}

TEST_F(NamedCosts, MarkSplitAcrossReadsIsStillTheMark) {
  // A file shorter than the mark (not UTF-8, so read as Windows-1252), and
  // one that is only the mark.
  load("\xEF\xBB");
  EXPECT_EQ(costs.size(), 1u);
  EXPECT_EQ(cost_of("\xC3\xAF\xC2\xBB"), 0);
  load("\xEF\xBB\xBF");
  EXPECT_EQ(costs.size(), 0u);
  // A pipe that hands the mark over a byte or two at a time.
  for (unsigned long transfer : {1ul, 2ul}) {
    fake.max_transfer = transfer;
    load("\xEF\xBB\xBF  DESK \n1\n");
    EXPECT_EQ(costs.size(), 1u) << transfer;
    EXPECT_EQ(cost_of("DESK"), 1) << transfer;
  }
}

TEST_F(NamedCosts, CannotBeOpened) {
  fake.keys = "N";
  EXPECT_EQ(load_named_cost_file(&console, &costs, "prices.dat"), 0);
  EXPECT_EQ(out.take(),
            "\n\r\n\r\nprices.dat: No such file or directory\ntry again [Y/N]?\n\n\r\n");
}

}  // namespace
