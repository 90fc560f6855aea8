// A price list and a workbook through the built binary, on every platform
// the tests run on (the Windows build under Wine included): the
// spreadsheet programs' side is in sheets_test.py.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

TEST_F(PriceListProgram, AWorkbookIsNoCostFile) {
  // What Excel and LibreOffice save start as a zip archive, or as a compound
  // file for the older .xls; as cost lines they would price nothing.
  const std::string zip("PK\x03\x04\x14\0\x06\0", 8);
  const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10);
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"prices.xlsx", zip},
                                    {"Prices.ODS", zip}, {"old.xls", compound}}) {
    dir.write(name, bytes + "DESK\n12\n");
    for (const char* drawing : {"PLAN.DWG", "PLAN.DXF"}) {
      if (std::string(drawing) == "PLAN.DXF") dir.write(drawing, "  0\nEOF\n");
      program_result r = run_tarveld(dir.path(), {drawing, "-C" + name});
      EXPECT_EQ(r.status, 2) << name << " " << drawing;
      EXPECT_EQ(r.out, "") << name << " " << drawing;
      EXPECT_EQ(r.err, text_mode(name + ": a spreadsheet workbook; save it as CSV to price from it\n"));
    }
  }
  // A cost file of lines is read as one, whatever its name says.
  dir.write("prices.xlsx", "DESK\n12\n");
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-Cprices.xlsx", "-Fcsv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "quantity,item,unit_cost,total\r\n2,K\xC3\xBC" "che,,\r\n1,DESK,12,12\r\n");
}

TEST_F(PriceListProgram, ATotalTooLargeForANumberIsSaid) {
  dir.write("prices.csv", "item,price\nK\xC3\xBC" "che,1.7976931348623157e308\nDESK,1\n");
  for (bool strict : {false, true}) {
    std::vector<std::string> args = {"PLAN.DWG", "-Cprices.csv"};
    if (strict) args.push_back("-S");
    program_result r = run_tarveld(dir.path(), args);
    EXPECT_EQ(r.status, strict ? 7 : 0) << r.err;
    EXPECT_EQ(r.err, text_mode("tarveld: PLAN.DWG: a total is too large a number; the bill shows "
                               "the largest number in its place\n"));
  }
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
