/*
 * Checks the number grammar, the pairing of lines into entries and the matching of names, with the
 * cost file held as text in a fake host. Most file tests go through load(), which starts from an
 * empty table, reads the text as c.dat and checks that no handle stays open. They then compare
 * table(), the entries written as one string, or ask find_cost for an index. An index equal to
 * cost_count means that no entry matched.
 */
#include "costs/cost_table.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "case_names.h"
#include "fake_host.h"
#include "host_codes.h"
#include "platform/host.h"

namespace {

// One cost line and what cost_value must make of it. A row that leaves range_error out expects
// false.
struct value_case {
  const char* line;
  double value;
  bool range_error;
};

class CostValue : public ::testing::TestWithParam<value_case> {};

TEST_P(CostValue, FollowsTheNumberGrammarOnly) {
  const value_case& c = GetParam();
  bool out_of_range = false;
  double v = cost_value(c.line, &out_of_range);
  EXPECT_EQ(v, c.value) << c.line;
  // The sign is compared on its own because -0.0 == 0.0 holds: without this the "-0" row would
  // pass with either zero.
  EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.line;
  EXPECT_EQ(out_of_range, c.range_error) << c.line;
}

// The number ends at the first character outside the grammar, so "1,250.00" is 1 and "0x1p3" is 0.
// Digits are needed before an exponent counts: "-.e5" has none and gives a positive 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CostValue,
    ::testing::Values(value_case{"12.50", 12.5}, value_case{"12.50 each", 12.5},
                      value_case{"-3", -3}, value_case{"2.5E2", 250}, value_case{".5", 0.5},
                      value_case{"1,250.00", 1}, value_case{"each 12.50", 0}, value_case{"n/a", 0},
                      value_case{"inf", 0}, value_case{"nan", 0}, value_case{"infinity", 0},
                      value_case{"0x10", 0}, value_case{"0x1p3", 0}, value_case{"-0", -0.0},
                      value_case{"5.", 5}, value_case{".", 0}, value_case{"-.e5", 0},
                      value_case{"3e", 3}, value_case{"3e+", 3}, value_case{"1e-2x", 0.01},
                      value_case{"+.5e+1x", 5}, value_case{"1E400", DBL_MAX, true},
                      value_case{"-1E400", -DBL_MAX, true}, value_case{"1E-400", 0, true},
                      value_case{"0.1", 0.1}),
    row_name());

class CostFile : public ::testing::Test {
 protected:
  void SetUp() override {
    console.host = fake.services();
    console.out = out.file();
  }
  void load(const std::string& text) {
    // The reader adds to the entries already there, so a second load in one test needs a cleared
    // table.
    cost_table = cost_table_t();
    fake.files["c.dat"] = text;
    ASSERT_EQ(load_cost_file(&console, &cost_table, "c.dat"), 1);
    EXPECT_EQ(fake.open_handles, 0);
  }
  std::int16_t find_cost(const char* name) { return ::find_cost(cost_table, name); }
  std::string name(int i) {
    // A name that fills all 8 characters has no terminator, hence the bounded length.
    return std::string(cost_table.cost_names[i], strnlen(cost_table.cost_names[i], 8));
  }
  fake_host fake;
  output_capture out;
  operator_console console;
  cost_table_t cost_table = {};
  // The table as text: "NAME=value;" for each entry.
  std::string table() {
    std::string t;
    for (int i = 0; i < cost_table.cost_count; i++) {
      char value[64];
      // %g keeps six significant digits, so a long cost shows rounded: 123456789012345 becomes
      // 1.23457e+14.
      std::snprintf(value, sizeof value, "%g", cost_table.cost_values[i]);
      t += name(i) + "=" + value + ";";
    }
    return t;
  }
};

TEST_F(CostFile, LineEndsBlankLinesAndCtrlZReadAlike) {
  // The variants add line ends, blank lines and data after Ctrl-Z, or put a CR inside a name; none
  // may change the two entries.
  const std::string plain = "PUMP\n125.00\nvalve\n12.5";
  for (const std::string& text :
       {plain, plain + "\n", plain + "\n\n\n  \n", plain + "\x1a", plain + "\n\x1aPIPE\n3\n",
        std::string("PUMP\r\n125.00\r\nvalve\r\n12.5\r\n"),
        std::string("\n\n  PUMP\n\n125.00\n\tvalve\n12.5\n"),
        std::string("PU\rMP\n125.00\nvalve\n12.5")}) {
    load(text);
    EXPECT_EQ(table(), "PUMP=125;valve=12.5;") << text;
  }
}

// A pipe hands over a few bytes at a time, cutting lines, CR LF pairs and
// numbers anywhere: only the end of the data ends the table.
TEST_F(CostFile, ReadsThatComeShortAreNotTheEnd) {
  // A name line of exactly 85 characters fills the line buffer, so the "7" after it, on the same
  // line of the file, is read as its cost. The sizes tried below include 86, one byte more than
  // that.
  std::string long_name(85, 'N');
  const std::string text = "PUMP\r\n125.00\r\n\n  valve\n12.5e1\n" + long_name +
                           "7\nB\n2\n\x1a"
                           "C\n3\n";
  load(text);
  const std::string whole = table();
  ASSERT_EQ(whole, "PUMP=125;valve=125;NNNNNNNN=7;B=2;");
  for (unsigned long transfer : {1ul, 2ul, 3ul, 7ul, 86ul}) {
    fake.max_transfer = transfer;
    load(text);
    EXPECT_EQ(table(), whole) << transfer << " bytes a read";
  }
}

TEST_F(CostFile, EmptyFileGivesNoEntries) {
  for (const std::string& text : {std::string(""), std::string("\n \n\t\r\n"),
                                  std::string("\x1a"
                                              "A\n1\n")}) {
    load(text);
    EXPECT_EQ(cost_table.cost_count, 0);
    // In an empty table index 0 equals cost_count, so this is the answer for a name not found.
    EXPECT_EQ(find_cost("A\0\0\0\0\0\0\0"), 0);
  }
}

TEST_F(CostFile, NamesAreTheFirstEightCharactersWithTheirBlanks) {
  // Leading blanks are skipped but a trailing one is part of the name, so "PUMP " is an entry
  // apart from "PUMP".
  load("CONDUITPVC\n1\n  PUMP\n2\nPUMP \n3\nCONDUITPIPE\n4\n");
  EXPECT_EQ(table(), "CONDUITP=1;PUMP=2;PUMP =3;CONDUITP=4;");
}

TEST_F(CostFile, BlankCostLineShiftsThePairs) {
  load("A\n\n1\nB\n2\n");
  EXPECT_EQ(table(), "A=1;B=2;");
  // The lines left are A, 0, 0, B, 5. The second 0 becomes a name whose cost line "B" holds no
  // number, and 5 is a last name without a cost.
  load("\nA\n0\n\n0\nB\n5\n");
  EXPECT_EQ(table(), "A=0;0=0;5=0;");  // a dumped empty name: its 0 becomes a name
}

TEST_F(CostFile, LongLineIsReadAsTwoLines) {
  std::string long_name(85, 'N');
  load(long_name + "123456789012345\nB\n2\n");
  EXPECT_EQ(table(), "NNNNNNNN=1.23457e+14;B=2;");
  // With the remainder skipped as blanks, "B" is taken as the cost line and gives 0, and "2" is
  // left as a name without a cost.
  load(long_name + "   \nB\n2\n");  // a blank remainder is no line
  EXPECT_EQ(table(), "NNNNNNNN=0;2=0;");
}

// The last name without a cost line is still an item, priced 0.
TEST_F(CostFile, LastNameWithoutCostIsAnEntryAtZero) {
  load("A\n1\n7UP\n");
  EXPECT_EQ(table(), "A=1;7UP=0;");
}

TEST_F(CostFile, HoldsAtMost400Entries) {
  std::string text;
  // N0 to N400 make one entry more than the table holds, so N400 is the one left out.
  for (int i = 0; i < 401; i++) text += "N" + std::to_string(i) + "\n" + std::to_string(i) + "\n";
  load(text);
  EXPECT_EQ(cost_table.cost_count, 400);
  EXPECT_EQ(name(399), "N399");
  EXPECT_EQ(find_cost("N400\0\0\0\0"), 400);
  EXPECT_EQ(find_cost("N399\0\0\0\0"), 399);
}

TEST_F(CostFile, ReadFailureEndsTheTableLikeTheEnd) {
  fake.faults.push_back({"c.dat", 4500, 4501, -1, host_error_code(failure_cause::device_error)});
  // A and B take the first 8 bytes, and the 5000 blanks put C beyond the first buffer of 4096, so
  // the reading must go back to the file before it can reach C.
  std::string text = "A\n1\nB\n2\n" + std::string(5000, ' ') + "C\n3\n";
  fake.files["c.dat"] = text;
  ASSERT_EQ(load_cost_file(&console, &cost_table, "c.dat"), 1);
  EXPECT_EQ(table(), "A=1;B=2;");
  // The loader prints nothing about a failed read.
  EXPECT_EQ(out.take(), "");
  EXPECT_EQ(fake.open_handles, 0);
}

TEST_F(CostFile, CannotBeOpened) {
  fake.keys = "Y";
  EXPECT_EQ(load_cost_file(&console, &cost_table, "prices.dat"), 0);
  EXPECT_EQ(out.take(),
            "\n\r\n\r\nprices.dat: No such file or directory\ntry again [Y/N]?\n\n\r\n");
  EXPECT_EQ(fake.opens, 1) << "no second attempt, whatever the answer";
}

struct lookup_case {
  const char* entry;   // the cost file's name line
  const char* object;  // the object's name, up to 8 characters
  bool found;
};

// Takes load() and the table from CostFile and adds the row as a parameter.
class Lookup : public CostFile, public ::testing::WithParamInterface<lookup_case> {};

TEST_P(Lookup, ComparesEightCharactersFoldingAToZ) {
  const lookup_case& c = GetParam();
  load(std::string(c.entry) + "\n5\n");
  // Padded with zeros, since find_cost compares 8 characters and not a terminated string.
  char object[8] = {};
  std::memcpy(object, c.object, strnlen(c.object, 8));
  EXPECT_EQ(find_cost(object) < cost_table.cost_count, c.found) << c.entry << " / " << c.object;
}

// Only the letters A to Z fold. "[" and "{" differ by 0x20, as a capital and its small letter do,
// and must stay different; so must the bytes 0xE4 and 0xC4. A blank at the end of an entry counts,
// so "PUMP " does not match "PUMP".
INSTANTIATE_TEST_SUITE_P(
    Table, Lookup,
    ::testing::Values(lookup_case{"CONDUITPVC", "conduitp", true},
                      lookup_case{"pump", "PUMP", true}, lookup_case{"PUMP", "PUM", false},
                      lookup_case{"PUM", "PUMP", false}, lookup_case{"PUMP ", "PUMP", false},
                      lookup_case{"\xe4pfel", "\xc4PFEL", false},
                      lookup_case{"\xe4pfel", "\xe4PFEL", true}, lookup_case{"A[", "a{", false},
                      lookup_case{"ABCDEFGH", "abcdefgh", true}),
    row_name());

TEST_F(CostFile, FirstOfTwoEqualNamesWins) {
  load("DESK\n1\ndesk\n2\n");
  EXPECT_EQ(find_cost("DESK\0\0\0\0"), 0);
}

}  // namespace

namespace {

// The bill asks by the name as the drawing spells it, without padding.
TEST_F(CostFile, LegacyCostsMatchAsFindCostDoes) {
  load("Desk\n249.5\nCONDUITPVC\n3\n");
  legacy_costs costs(cost_table);
  double unit = 0;
  EXPECT_TRUE(costs.find("DESK", &unit));
  EXPECT_EQ(unit, 249.5);
  EXPECT_TRUE(costs.find("conduitp", &unit));
  EXPECT_EQ(unit, 3);
  // Neither a shorter name nor a prefix matches: "CONDUIT" is padded with a zero where the entry
  // has its eighth character, "P".
  EXPECT_FALSE(costs.find("DES", &unit));
  EXPECT_FALSE(costs.find("CONDUIT", &unit));
}

}  // namespace
