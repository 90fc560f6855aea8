/*
 * Tests the printed list in two ways. The Report fixture fills a slot table and a cost table,
 * turns the slots into counted objects, prices them with price_objects and prints the bill into a
 * capture, so those tests cover the path from tables to text. The WideReport tests build the bill
 * by hand, grand total included, to reach UTF-8 names and the width of the item column without a
 * price list.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "costs/cost_table.h"
#include "legacy/scan.h"
#include "fake_host.h"
#include "report/price.h"
#include "tarveld/names.h"

namespace {

class Report : public ::testing::Test {
 protected:
  slot_table_t slot_table = {};
  cost_table_t cost_table = {};
  // Writes straight into the numbered slot, so a test picks which slots are in use; the others
  // keep the zero quantity of the cleared table.
  void slot(int s, const char* name, std::uint32_t qty) {
    copy_name(slot_table.slot_names[s], name);
    slot_table.slot_qty[s] = qty;
  }
  // Appends at cost_count and raises it, so entries stand in the order of the calls.
  void cost(const char* name, double value) {
    int i = cost_table.cost_count++;
    copy_name(cost_table.cost_names[i], name);
    cost_table.cost_values[i] = value;
  }
  // Prints what the tables hold at the moment of the call, so a test makes its slot and cost calls
  // first.
  std::string report() {
    output_capture out;
    // The bill views the objects' names: they live as long as it does.
    large_vector<counted_object> objects = counted_slots(slot_table);
    // With the DOS code page, print_cost_report counts one column for each byte of a name.
    bill list = price_objects(objects, legacy_costs(cost_table), "PLAN",
                              name_encoding::dos_code_page, true);
    print_cost_report(out.file(), list);
    return out.take();
  }
  // Has no line feed at its end, because each listed line begins with its own.
  const std::string heading =
      "\n\nQuan.  Item      Unit Cost   Total\n-----  --------  ---------   ---------";
};

// The name chair finds the cost of CHAIR, as case does not matter. LAMP is missing for its
// quantity of 0 although it has a cost, RUG for want of a cost, and PLANT at a cost of 0 gets the
// short line. The total is 748.50 + 510.00 + 119.95 = 1378.45.
TEST_F(Report, WorkedExample) {
  slot_table.placement_total = 13;
  slot(1, "DESK", 3);
  slot(2, "chair", 6);
  slot(3, "LAMP", 0);
  slot(4, "RUG", 1);
  slot(5, "PLANT", 2);
  slot(6, "BOOKCASE", 1);
  cost("DESK", 249.50);
  cost("CHAIR", 85);
  cost("LAMP", 40);
  cost("PLANT", 0);
  cost("BOOKCASE", 119.95);
  EXPECT_EQ(report(), heading +
                          "\n    3      DESK     249.50      748.50"
                          "\n    6     chair      85.00      510.00"
                          "\n    2     PLANT"
                          "\n    1  BOOKCASE     119.95      119.95"
                          "\n--------------------------------------"
                          "\nGrand Total:                   1378.45\n");
}

TEST_F(Report, NothingPlacedGivesTheHeadingAlone) {
  EXPECT_EQ(report(), heading);
}

// Negative zero compares equal to 0.0, so the lamp gets the short line too and no minus sign is
// printed.
TEST_F(Report, AllCostsZeroGiveShortLinesAndNoTotal) {
  slot(1, "DESK", 3);
  slot(2, "LAMP", 1);
  cost("DESK", 0);
  cost("LAMP", -0.0);
  EXPECT_EQ(report(), heading + "\n    3      DESK\n    1      LAMP");
}

// 1 * -50 + 2 * 25 = 0, and a grand total of zero suppresses the closing rule even though both
// lines show amounts.
TEST_F(Report, TotalsAddingToZeroLeaveOutTheClosingLines) {
  slot(1, "CREDIT", 1);
  slot(2, "DEBIT", 2);
  cost("CREDIT", -50);
  cost("DEBIT", 25);
  EXPECT_EQ(report(), heading +
                          "\n    1    CREDIT     -50.00      -50.00"
                          "\n    2     DEBIT      25.00       50.00");
}

// The width of 9 in the number format is a minimum: 1000000.00 takes 10 characters, so it is
// printed whole and moves the rest of its line one place.
TEST_F(Report, WideValuesPushTheLineRight) {
  slot(1, "CRANE", 2);
  cost("CRANE", 1000000);
  EXPECT_EQ(report(), heading +
                          "\n    2     CRANE  1000000.00   2000000.00"
                          "\n--------------------------------------"
                          "\nGrand Total:                 2000000.00\n");
}

// Slot numbers above the count of placements are listed; slot 0 never is.
TEST_F(Report, EverySlotButZeroIsVisited) {
  slot_table.placement_total = 2;
  slot(0, "ZERO", 4);
  slot(5, "SOFA", 2);
  slot(399, "LAST", 1);
  // A slot with an empty name is left out even though it has a quantity and the empty name has a
  // cost.
  slot(7, "", 3);
  cost("ZERO", 1);
  cost("SOFA", 10);
  cost("LAST", 1);
  cost("", 99);
  EXPECT_EQ(report(), heading +
                          "\n    2      SOFA      10.00       20.00"
                          "\n    1      LAST       1.00        1.00"
                          "\n--------------------------------------"
                          "\nGrand Total:                     21.00\n");
}

// 300 kept in one byte would wrap to 44; whole, it gives 300 * 0.5 = 150.
TEST_F(Report, QuantityBeyondAByteIsListedWhole) {
  slot(3, "BRICK", 300);
  cost("BRICK", 0.5);
  EXPECT_NE(report().find("\n  300     BRICK       0.50      150.00"), std::string::npos);
}

// 2 * DBL_MAX is an infinity, which held_in_range turns back into DBL_MAX; adding the second line
// overflows again and is held again.
TEST_F(Report, TotalsBeyondADoubleAreHeldAtTheLargest) {
  slot(1, "A", 2);
  slot(2, "B", 1);
  cost("A", DBL_MAX);
  cost("B", DBL_MAX);
  std::string out = report();
  EXPECT_EQ(out.find("inf"), std::string::npos);
  EXPECT_EQ(out.find("nan"), std::string::npos);
  // DBL_MAX has 309 digits before the point, so with ".00" and the terminator it needs 313
  // characters.
  char largest[400];
  std::snprintf(largest, sizeof largest, "%9.2f", DBL_MAX);
  EXPECT_NE(out.find(std::string("Grand Total:                 ") + largest + "\n"),
            std::string::npos);
}

// The account says when a total is held: the bill is then not what it adds
// up to.
TEST_F(Report, AHeldTotalIsMarked) {
  // In the first case the two halves add up to exactly DBL_MAX, which is still in range. In the
  // second, B has no quantity, so the mark can come from line A alone.
  const struct {
    std::uint32_t quantity_a, quantity_b;
    double cost;
    bool held;
  } cases[] = {
      {1, 1, DBL_MAX / 2, false},  // each line and the sum within range
      {2, 0, DBL_MAX, true},       // a line beyond it
      {1, 1, DBL_MAX, true},       // the sum beyond it
      {1, 1, DBL_MAX / 4, false},
  };
  for (const auto& c : cases) {
    // Cleared for each case because cost appends: the entries of the case before would otherwise
    // still be there.
    slot_table = {};
    cost_table = {};
    slot(1, "A", c.quantity_a);
    slot(2, "B", c.quantity_b);
    cost("A", c.cost);
    cost("B", c.cost);
    large_vector<counted_object> objects = counted_slots(slot_table);
    bill list = price_objects(objects, legacy_costs(cost_table), "PLAN",
                              name_encoding::dos_code_page, true);
    EXPECT_EQ(list.total_held, c.held) << c.quantity_a << " " << c.quantity_b << " " << c.cost;
  }
}

}  // namespace

namespace {

// Multiplies out the line total but adds it to no bill, so each test sets grand_total itself.
bill_line priced(std::string_view name, std::uint64_t quantity, double unit) {
  return {name, quantity, true, unit, static_cast<double>(quantity) * unit};
}

// A name wider than 8 columns widens the item column, its headings and the
// rules, counting display columns (a CJK character takes two); an unpriced
// name is not listed and widens nothing.
TEST(WideReport, ItemColumnIsAsWideAsTheWidestListedName) {
  // The first name is 11 bytes but 10 columns, so the item column grows by two. The second is 6
  // bytes but 4 columns, so 6 blanks go before it.
  bill b;
  b.encoding = name_encoding::utf8;
  b.lines = {priced("B\xC3\xBCro-Tisch", 2, 10),
             priced("\xE6\xA4\x85\xE5\xAD\x90", 3, 0),
             {"A name far too long to be listed", 9, false, 0, 0}};
  b.grand_total = 20;
  output_capture out;
  print_cost_report(out.file(), b);
  EXPECT_EQ(out.take(),
            "\n\nQuan.  Item        Unit Cost   Total"
            "\n-----  ----------  ---------   ---------"
            "\n    2  B\xC3\xBCro-Tisch      10.00       20.00"
            "\n    3        \xE6\xA4\x85\xE5\xAD\x90"
            "\n----------------------------------------"
            "\nGrand Total:                       20.00\n");
}

// Names that fit 8 columns keep the legacy layout byte for byte.
TEST(WideReport, NarrowNamesKeepTheLegacyLayout) {
  // The second name is 6 bytes but 5 columns and gets 3 blanks; counted in bytes it would sit one
  // place too far left.
  bill b;
  b.encoding = name_encoding::utf8;
  b.lines = {priced("DESK", 3, 249.5), priced("\xC3\x84pfel", 1, 1)};
  b.grand_total = 749.5;
  output_capture out;
  print_cost_report(out.file(), b);
  EXPECT_EQ(out.take(),
            "\n\nQuan.  Item      Unit Cost   Total\n-----  --------  ---------   ---------"
            "\n    3      DESK     249.50      748.50"
            "\n    1     \xC3\x84pfel       1.00        1.00"
            "\n--------------------------------------"
            "\nGrand Total:                    749.50\n");
}

}  // namespace
