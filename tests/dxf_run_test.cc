// DXF drawings through the built binary and the run sequence: how a drawing
// is known for one, the list with its wider item column, the starter cost
// file, whole-line cost names, and the ends a DXF drawing can come to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_builder.h"
#include "driver/run.h"
#include "fake_host.h"
#include "host_codes.h"
#include "program.h"

namespace {

std::string groups(const std::vector<std::pair<int, std::string>>& pairs) {
  std::string text;
  for (const auto& p : pairs) text += "  " + std::to_string(p.first) + "\n" + p.second + "\n";
  return text;
}

// An R12-style drawing: DESK holds four chairs; model space places two
// desks, a grid of 3 x 2 lamps and a block that nobody defines; paper space
// places one desk, which does not count.
std::string office_dxf() {
  return groups({{0, "SECTION"},
                 {2, "HEADER"},
                 {9, "$ACADVER"},
                 {1, "AC1009"},
                 {0, "ENDSEC"},
                 {0, "SECTION"},
                 {2, "BLOCKS"},
                 {0, "BLOCK"},
                 {2, "CHAIR"},
                 {70, "0"},
                 {0, "ENDBLK"},
                 {0, "BLOCK"},
                 {2, "Office desk, oak"},
                 {70, "0"},
                 {0, "INSERT"},
                 {2, "chair"},
                 {70, "4"},
                 {0, "ENDBLK"},
                 {0, "BLOCK"},
                 {2, "LAMP"},
                 {70, "0"},
                 {0, "ENDBLK"},
                 {0, "ENDSEC"},
                 {0, "SECTION"},
                 {2, "ENTITIES"},
                 {0, "INSERT"},
                 {2, "Office desk, oak"},
                 {0, "INSERT"},
                 {2, "office DESK, oak"},
                 {0, "INSERT"},
                 {2, "LAMP"},
                 {70, "3"},
                 {71, "2"},
                 {0, "INSERT"},
                 {2, "RUG"},
                 {0, "INSERT"},
                 {67, "1"},
                 {2, "Office desk, oak"},
                 {0, "ENDSEC"},
                 {0, "EOF"}});
}

const std::string office_costs =
    "CHAIR\n85\n  office desk, oak  \n249.50\nOffice\n1\nLamp\n0\nRUG\n10\n";

const std::string wide_heading =
    "\n\nQuan.  Item              Unit Cost   Total"
    "\n-----  ----------------  ---------   ---------";

class DxfRun : public ::testing::Test {
 protected:
  temp_dir dir;
};

TEST_F(DxfRun, ListsTheBlocksWithTheItemColumnAsWideAsTheirNames) {
  dir.write("OFFICE.DXF", office_dxf());
  dir.write("tarveld.dat", office_costs);
  program_result r = run_tarveld(dir.path(), {"OFFICE.DXF"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, text_mode("\n\nDrawing: OFFICE" + wide_heading +
                             "\n    8             CHAIR      85.00      680.00"
                             "\n    2  Office desk, oak     249.50      499.00"
                             "\n    6              LAMP"
                             "\n    1               RUG      10.00       10.00"
                             "\n----------------------------------------------"
                             "\nGrand Total:" +
                             std::string(25, ' ') + "  1189.00\n"));
  // The starter cost file: every block, whole, then the name never defined.
  r = run_tarveld(dir.path(), {"OFFICE.DXF", "-O"});
  EXPECT_EQ(r.out, text_mode("CHAIR\n0\nOffice desk, oak\n0\nLAMP\n0\nRUG\n0\n"));
}

// A drawing is DXF by its first bytes whatever its name; a legacy drawing
// whose title looks like a group code stays legacy.
TEST_F(DxfRun, KnownByItsContent) {
  dir.write("PLAN.DWG", office_dxf());
  dir.write("tarveld.dat", office_costs);
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-Fcsv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "quantity,item,unit_cost,total\r\n8,CHAIR,85,680\r\n"
            "2,\"Office desk, oak\",249.5,499\r\n6,LAMP,0,0\r\n1,RUG,10,10\r\n");
  dir.write("LEGACY.DWG", build_drawing({"  0", {{1}}, {{"DESK", 1, {}}}}));
  dir.write("tarveld.dat", "DESK\n2\n");
  r = run_tarveld(dir.path(), {"LEGACY.DWG", "-Fcsv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "quantity,item,unit_cost,total\r\n1,DESK,2,2\r\n");
}

// A drawing known as DXF only by its content opens its cost file once: the
// whole-line rules go on from what the legacy reading took, here past the
// legacy table's 400 entries, with the file handed over a few bytes a read.
TEST(DxfRunInProcess, KnownByContentReadsTheCostFileOnce) {
  fake_host fake;
  fake.files["PLAN.DWG"] = office_dxf();
  std::string costs;
  for (int i = 0; i < 400; i++) costs += "FILLER" + std::to_string(i) + "\n1\n";
  fake.files["tarveld.dat"] = costs + office_costs;
  fake.max_transfer = 7;
  output_capture out;
  std::string args[] = {"tarveld", "PLAN.DWG", "-Fcsv"};
  char* argv[] = {&args[0][0], &args[1][0], &args[2][0]};
  EXPECT_EQ(tarveld_run(3, argv, run_environment{fake.services(), out.file()}), 0);
  EXPECT_EQ(out.take(),
            "quantity,item,unit_cost,total\r\n8,CHAIR,85,680\r\n"
            "2,\"Office desk, oak\",249.5,499\r\n6,LAMP,0,0\r\n1,RUG,10,10\r\n");
  EXPECT_EQ(fake.opens, 2) << "the cost file and the drawing, each once";
  EXPECT_EQ(fake.open_handles, 0);
}

struct unreadable_case {
  const char* name;
  std::string bytes;
  const char* what;  // the message after the name
};

// A drawing that cannot be read as DXF: named on the console with what and
// where, no list, status 6.
TEST_F(DxfRun, UnreadableDrawingIsNamedWithWhatAndWhere) {
  std::string whole = office_dxf();
  const unreadable_case cases[] = {
      {"PLAN.DXF", build_drawing({"PLAN", {{1}}, {{"DESK", 1, {}}}}), ""},
      {"CUT.DXF", whole.substr(0, whole.find("ENTITIES") + 9),
       "file ends inside a section at line 51"},
      {"CODE.DXF", "  0\nSECTION\n  2\nENTITIES\nx\nINSERT\n", "at line 5"},
  };
  dir.write("tarveld.dat", office_costs);
  for (const unreadable_case& c : cases) {
    dir.write(c.name, c.bytes);
    program_result r = run_tarveld(dir.path(), {c.name});
    EXPECT_EQ(r.status, 6) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    std::string prefix = std::string(c.name) + ": not a readable DXF drawing: ";
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.what), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(occurrences(r.err, "\n"), 1) << r.err;
  }
}

// Without 0 EOF a drawing can never be known to be whole: its bill is
// written, marked incomplete, with status 4 as for a read given up.
TEST_F(DxfRun, MissingEofIsCountedWithAWarning) {
  std::string drawing = office_dxf();
  drawing.resize(drawing.size() - std::string("  0\nEOF\n").size());
  dir.write("OFFICE.DXF", drawing);
  dir.write("tarveld.dat", office_costs);
  program_result r = run_tarveld(dir.path(), {"OFFICE.DXF", "-Fjson"});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.out.find("\"complete\": false"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, text_mode("tarveld: OFFICE.DXF: warning: no 0 EOF after the last section\n"));
  EXPECT_NE(r.out.find("\"grand_total\": 1189"), std::string::npos) << r.out;
  // Strict: the same bill, and a status that says the account is not empty.
  program_result strict = run_tarveld(dir.path(), {"OFFICE.DXF", "-Fjson", "-S"});
  EXPECT_EQ(strict.status, 7);
  EXPECT_EQ(strict.out, r.out);
  EXPECT_EQ(strict.err, r.err);
}

// A read given up ends the run with no list: a DXF drawing cannot be read
// past a gap.
TEST(DxfRunInProcess, GivenUpReadEndsTheRunWithoutAList) {
  fake_host fake;
  fake.files["OFFICE.DXF"] = office_dxf();
  fake.files["tarveld.dat"] = office_costs;
  fake.faults.push_back({"OFFICE.DXF", 300, 301, -1, host_error_code(failure_cause::device_error)});
  fake.keys = "yN";
  output_capture out;
  std::string args[] = {"tarveld", "OFFICE.DXF"};
  char* argv[] = {&args[0][0], &args[1][0]};
  EXPECT_EQ(tarveld_run(2, argv, run_environment{fake.services(), out.file(), 64}), 3);
  std::string text = out.take();
  EXPECT_EQ(occurrences(text, "Drawing File: "), 2) << text;
  EXPECT_EQ(occurrences(text, "Quan."), 0) << text;
  EXPECT_EQ(occurrences(text, "Drawing: "), 0) << text;
  EXPECT_EQ(fake.open_handles, 0);
}

// Where a drawing ends, and what is asked on the way, does not hang on how
// much is read ahead. Line 5 is a code line that is not a number, which its
// byte 250 shows (spaces may stand before a code): a bad byte before that is
// asked about, one after it is never reached.
TEST(DxfRunInProcess, ReadAheadNeverChangesWhichFailureIsMet) {
  const std::string head = "  0\nSECTION\n  2\nENTITIES\n";
  const std::string drawing =
      head + std::string(250 - head.size(), ' ') + "xxxxx\nINSERT\n  0\nEOF\n";
  ASSERT_EQ(drawing.substr(250, 6), "xxxxx\n");
  struct fault_case {
    unsigned long long bad;
    int status;
    int questions;
  };
  const fault_case cases[] = {{3, 3, 2}, {200, 3, 2}, {250, 3, 2}, {251, 6, 0}, {256, 6, 0}};
  for (const fault_case& c : cases) {
    for (unsigned long ahead : {default_read_ahead, 4096ul, 256ul, 255ul, 64ul, 13ul, 1ul}) {
      fake_host fake;
      fake.files["PLAN.DXF"] = drawing;
      fake.files["tarveld.dat"] = office_costs;
      fake.faults.push_back(
          {"PLAN.DXF", c.bad, c.bad + 1, -1, host_error_code(failure_cause::device_error)});
      fake.keys = "YN";
      output_capture out;
      std::string args[] = {"tarveld", "PLAN.DXF"};
      char* argv[] = {&args[0][0], &args[1][0]};
      int status = tarveld_run(2, argv, run_environment{fake.services(), out.file(), ahead});
      std::string text = out.take();
      EXPECT_EQ(status, c.status) << c.bad << " " << ahead << "\n" << text << fake.errors;
      EXPECT_EQ(occurrences(text, "Drawing File: "), c.questions) << c.bad << " " << ahead;
      if (c.status == 6) {
        EXPECT_EQ(fake.console,
                  "PLAN.DXF: not a readable DXF drawing: group code is not a number at line 5\n")
            << c.bad << " " << ahead;
      }
      EXPECT_EQ(fake.open_handles, 0);
    }
  }
}

}  // namespace
