// The bill as data, from the built binary: CSV and JSON read back by
// Python's csv and json modules against the text list of the same drawing,
// the data kept free of questions, an unknown format refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "drawing_builder.h"
#include "driver/run.h"
#include "fake_host.h"
#include "host_codes.h"
#include "program.h"

namespace {

// Names with a comma, a quote and bytes of the DOS code page (0x81 is u
// with diaeresis, 0x94 o with diaeresis), an unpriced object, one at 0.
std::string awkward_drawing() {
  return build_drawing(
      {"PLAN\x94",
       {{1, 1, 2, 3, 3, 3, 4}},
       {{"A,\"B\"\x81", 1, {}}, {"RUG", 2, {}}, {"plant", 3, {}}, {"Desk", 4, {}}}});
}
const char awkward_costs[] = "a,\"b\"\x81\n40\nplant\n0\nDESK\n249.5\n";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DataFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("PLAN.DWG", awkward_drawing());
    dir.write("tarveld.dat", awkward_costs);
  }
  temp_dir dir;
};

TEST_F(DataFormats, ReadBackByPythonTheyAgreeWithTheList) {
  if (std::string(TARVELD_PYTHON).empty()) GTEST_SKIP() << "no Python where these tests run";
  program_result list = run_tarveld(dir.path(), {"PLAN.DWG"});
  program_result csv = run_tarveld(dir.path(), {"PLAN.DWG", "-Fcsv"});
  program_result json = run_tarveld(dir.path(), {"PLAN.DWG", "-FJSON"});
  // Standard error says what the bill leaves unpriced, whatever the format.
  for (const program_result* r : {&list, &csv, &json}) {
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->err, text_mode("tarveld: PLAN.DWG: 1 object has no cost entry in tarveld.dat\n"
                                "tarveld: PLAN.DWG: no cost entry: 'RUG', quantity 1\n"));
  }
  EXPECT_EQ(occurrences(list.out, "RUG"), 0) << "the list leaves the unpriced out";
  EXPECT_EQ(occurrences(csv.out, "RUG,,"), 1) << "the data keeps it, without a price";
  EXPECT_EQ(occurrences(json.out, "\"item\": \"A,\\\"B\\\"\xC3\xBC\""), 1) << "UTF-8, escaped";
  dir.write("PLAN.LST", list.out);
  dir.write("PLAN.CSV", csv.out);
  dir.write("PLAN.JSON", json.out);
  std::string line = "\"" TARVELD_PYTHON "\" \"" TARVELD_SOURCE_DIR
                     "/tests/read_bill.py\" --status 0 PLAN.LST PLAN.CSV PLAN.JSON 2> err";
  EXPECT_EQ(run_command_line(dir.path(), line), 0) << read_file(dir.file("err"));
}

// Every line of the CSV ends in one CR LF, on every platform: no text
// stream turns its line feed into a second CR.
TEST_F(DataFormats, CsvLinesEndInOneCrLf) {
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-Fcsv"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("quantity,item,unit_cost,total\r\n", 0), 0u) << r.out;
  EXPECT_EQ(occurrences(r.out, "\n"), 5);
  EXPECT_EQ(occurrences(r.out, "\r\n"), 5);
  EXPECT_EQ(occurrences(r.out, "\r\r"), 0);
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
}

TEST_F(DataFormats, UnknownFormatWritesNothing) {
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-Fxml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tarveld: unknown format 'xml' (text, csv, json or xlsx)\n");
  // -O writes the starter cost file, whatever -F says.
  r = run_tarveld(dir.path(), {"PLAN.DWG", "-O", "-Fxml"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, text_mode("A,\"B\"\x81\n0\nRUG\n0\nplant\n0\nDesk\n0\n"));
}

// No terminal here: the question goes to standard error, never into the data.
TEST_F(DataFormats, QuestionsStayOutOfTheData) {
  for (const char* format : {"-Fcsv", "-Fjson"}) {
    program_result r = run_tarveld(dir.path(), {"MISSING.DWG", format}, "N");
    EXPECT_EQ(r.status, 3) << format;
    EXPECT_EQ(r.out, "") << format;
    EXPECT_EQ(occurrences(r.err, "MISSING.DWG: No such file or directory\ntry again [Y/N]?\n"), 1)
        << r.err;
  }
}

// A read given up within the walks: the data is written, marked incomplete,
// and the status says so.
TEST(DataFormatsInProcess, GivenUpReadIsIncompleteWithStatus4) {
  for (const char* format : {"-Fjson", "-Fcsv"}) {
    fake_host fake;
    fake.files["PLAN.DWG"] = awkward_drawing();
    fake.files["tarveld.dat"] = awkward_costs;
    // The third placement record: bytes 226 to 237.
    fake.faults.push_back({"PLAN.DWG", 230, 231, -1, host_error_code(failure_cause::device_error)});
    fake.keys = "N";
    output_capture out;
    std::string args[] = {"tarveld", "PLAN.DWG", format};
    char* argv[] = {&args[0][0], &args[1][0], &args[2][0]};
    EXPECT_EQ(tarveld_run(3, argv, run_environment{fake.services(), out.file()}), 4) << format;
    std::string data = out.take();
    EXPECT_EQ(occurrences(data, "try again"), 0) << data;
    // The file stays at the bad byte: the record, then each of the four
    // definitions, fails and is given up.
    EXPECT_EQ(occurrences(fake.console, "Drawing File: "), 5) << fake.console;
    EXPECT_TRUE(fake.binary_output);
    if (format[2] == 'j') {
      EXPECT_EQ(occurrences(data, "\"complete\": false"), 1) << data;
    } else {
      EXPECT_EQ(data.rfind("quantity,item,unit_cost,total\r\n", 0), 0u) << data;
    }
  }
}

}  // namespace
