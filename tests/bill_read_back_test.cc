// The data formats as their consumers read them: Python's csv and json
// modules read what the writers wrote, and tests/read_bill.py holds every
// field against the text list of the same bill.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "example_bill.h"
#include "program.h"
#include "report/account.h"
#include "report/csv_bill.h"
#include "report/json_bill.h"
#include "written_text.h"

namespace {

class BillReadBack : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TARVELD_PYTHON).empty()) GTEST_SKIP() << "no Python where these tests run";
  }
  // Runs read_bill.py on the list and the bill's CSV and JSON; the exit
  // status, and what it said in err.
  int read_bill(const std::string& list, const bill& b, const std::string& options = "") {
    dir.write("PLAN.LST", list);
    dir.write("PLAN.CSV", write_to_file([&b](std::FILE* f) { return write_csv_bill(f, b); }).bytes);
    dir.write("PLAN.JSON",
              write_to_file([&b](std::FILE* f) { return write_json_bill(f, b); }).bytes);
    std::string line = "\"" TARVELD_PYTHON "\" \"" TARVELD_SOURCE_DIR "/tests/read_bill.py\" " +
                       options + " PLAN.LST PLAN.CSV PLAN.JSON 2> err";
    int status = run_command_line(dir.path(), line);
    std::ifstream in(dir.file("err"));
    std::ostringstream text;
    text << in.rdbuf();
    err = text.str();
    return status;
  }
  temp_dir dir;
  std::string err;
};

std::string example_list() {
  std::ifstream in(TARVELD_SOURCE_DIR "/examples/OFFICE.LST", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(BillReadBack, TheExampleOfficeAgreesWithItsList) {
  EXPECT_EQ(read_bill(example_list(), office_bill(), "--status 0"), 0) << err;
}

TEST_F(BillReadBack, AMiscountIsFound) {
  bill b = office_bill();
  b.lines[1].quantity = 105;
  b.lines[1].line_total = 105 * 85;
  add_up(b);
  EXPECT_NE(read_bill(example_list(), b), 0);
  EXPECT_EQ(err.rfind("read_bill: quantity:", 0), 0u) << err;
}

// A name with a comma, a quote and a byte of the DOS code page, an unpriced
// object, and a read given up.
TEST_F(BillReadBack, AwkwardNamesAndAGivenUpRead) {
  bill b;
  b.title = "PLAN \"B\", 2\x94";
  b.lines = {priced_line("A,\"B\"\x81", 2, 40), unpriced_line("RUG", 6),
             priced_line("plant", 30, 0), priced_line("1,5\" \xE1", 3, 0.1)};
  add_up(b);
  b.complete = false;
  add_unpriced_lines(b, "PLAN.DWG", "tarveld.dat", &b.warnings);
  const std::string list =
      "\n\nDrawing: PLAN \"B\", 2\x94"
      "\nDrawing File: Input/output error"
      "\ntry again [Y/N]? N"
      "\n"
      "\nQuan.  Item      Unit Cost   Total"
      "\n-----  --------  ---------   ---------"
      "\n    2    A,\"B\"\x81      40.00       80.00"
      "\n   30     plant"
      "\n    3    1,5\" \xE1       0.10        0.30"
      "\n--------------------------------------"
      "\nGrand Total:                     80.30\n";
  EXPECT_EQ(read_bill(list, b, "--status 4"), 0) << err;
  EXPECT_NE(read_bill(list, b, "--status 0"), 0);
  EXPECT_EQ(err.rfind("read_bill: complete:", 0), 0u) << err;
}

}  // namespace
