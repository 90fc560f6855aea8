// A price list and a workbook through the built binary, on every platform
// the tests run on (the Windows build under Wine included): the
// spreadsheet programs' side is in sheets_test.py.
#include <gtest/gtest.h>

#include <string>

#include "drawing_builder.h"
#include "program.h"

namespace {

class PriceListProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // 0x81 is u with diaeresis in the DOS code page.
    dir.write("PLAN.DWG", build_drawing({"PLAN", {{1, 1, 2}}, {{"K\x81" "che", 1, {}},
                                                                {"DESK", 2, {}}}}));
    dir.write("prices.csv",
              "\xEF\xBB\xBFItem;Price;Part no\r\nK\xC3\xBC" "che;1.149,50 \xE2\x82\xAC;K-1\r\n"
              "desk;\"12,5\";\r\n");
  }
  temp_dir dir;
};

TEST_F(PriceListProgram, PricesALegacyDrawing) {
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-Cprices.csv", "-Fcsv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "quantity,item,part_number,unit_cost,total\r\n"
            "2,K\xC3\xBC" "che,K-1,1149.5,2299\r\n"
            "1,DESK,,12.5,12.5\r\n");
}

TEST_F(PriceListProgram, RefusedHeaderWritesNothing) {
  dir.write("prices.csv", "a,b,c\r\n1,2,3\r\n");
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-Cprices.csv"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // Standard error is a text stream on Windows: its line feeds are CR LF.
  EXPECT_EQ(r.err, text_mode("prices.csv: no item column (found: a, b, c)\n"));
}

TEST_F(PriceListProgram, WorkbookOrWhyNot) {
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-Cprices.csv", "-Fxlsx"});
  if (TARVELD_XLSX) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // A zip archive, whole: its first local header and its end record.
    EXPECT_EQ(r.out.substr(0, 4), std::string("PK\x03\x04", 4));
    ASSERT_GT(r.out.size(), 22u);
    EXPECT_EQ(r.out.substr(r.out.size() - 22, 4), std::string("PK\x05\x06", 4));
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, text_mode("tarveld: xlsx is not available in this build\n"));
  }
}

}  // namespace
