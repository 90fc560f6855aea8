// mkdwg refuses a command line or a description that it cannot carry out,
// says where the fault is, and leaves every file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "program.h"

namespace {

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct refusal {
  std::vector<std::string> args;
  std::string kept;     // the file that must not change
  std::string message;  // part of what mkdwg says on standard error
};

class MkdwgRefuses : public ::testing::TestWithParam<refusal> {};

TEST_P(MkdwgRefuses, AndLeavesTheFilesAlone) {
  const refusal& c = GetParam();
  temp_dir dir;
  std::string examples = std::string(TARVELD_SOURCE_DIR) + "/examples/";
  dir.write("office.txt", bytes_of(examples + "office.txt"));
  dir.write("OFFICE.DWG", bytes_of(examples + "OFFICE.DWG"));
  dir.write("KEEP.DWG", "an earlier drawing");
  dir.write("bad.txt", "title PLAN\ngroup\nplace 1 48\n");
  std::string before = bytes_of(dir.file(c.kept));
  ASSERT_FALSE(before.empty());

  std::string command = std::string("\"") + MKDWG_BINARY + "\"";
  for (const std::string& a : c.args) command += " \"" + a + "\"";
  command += " 2>err.txt";
  EXPECT_NE(run_command_line(dir.path(), command), 0);
  EXPECT_EQ(bytes_of(dir.file(c.kept)), before);
  std::string err = bytes_of(dir.file("err.txt"));
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MkdwgRefuses,
    ::testing::Values(
        // The drawing and its description swapped: the description survives.
        refusal{{"OFFICE.DWG", "office.txt"}, "office.txt", "OFFICE.DWG:1: unknown command"},
        refusal{{"none.txt", "KEEP.DWG"}, "KEEP.DWG", "none.txt: "},
        refusal{{"bad.txt", "KEEP.DWG"}, "KEEP.DWG", "bad.txt:3: '48': write it as: place SLOT"},
        refusal{{"--placments", "100", "KEEP.DWG"}, "KEEP.DWG", "unknown option"},
        refusal{{"--placements", "10M", "KEEP.DWG"}, "KEEP.DWG", "'10M' is not a number of bytes"},
        refusal{{"--entities", "KEEP.DWG"}, "KEEP.DWG", "needs BYTES and OUTPUT"}),
    row_name());

}  // namespace
