#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "fake_host.h"
#include "tarveld/tables.h"

namespace {

struct options_case {
  std::vector<std::string> args;  // after the program's name
  std::string cost_file;
  int dump;
  int invalid;  // "Invalid argument" messages
};

class Options : public ::testing::TestWithParam<options_case> {
 protected:
  void SetUp() override {
    install_fake_host();
    reset_program_state();
  }
  void TearDown() override { remove_fake_host(); }
};

TEST_P(Options, AreReadFromRightToLeft) {
  const options_case& c = GetParam();
  std::vector<std::string> words = c.args;
  words.insert(words.begin(), "tarveld");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  output_capture out;
  read_options(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(cost_file_name, c.cost_file);
  EXPECT_EQ(dump_names_only, c.dump);
  std::string message;
  for (int i = 0; i < c.invalid; i++) message += "\n\rInvalid argument";
  EXPECT_EQ(fake.console, message);
  EXPECT_EQ(out.take(), "") << "options write nothing to standard output";
}

INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    ::testing::Values(options_case{{"PLAN.DWG"}, "tarveld.dat", 0, 0},
                      options_case{{"PLAN.DWG", "-CA.DAT", "-CB.DAT"}, "A.DAT", 0, 0},
                      options_case{{"PLAN.DWG", "-cprices.dat"}, "prices.dat", 0, 0},
                      options_case{{"PLAN.DWG", "-COST.DAT"}, "OST.DAT", 0, 0},
                      options_case{{"PLAN.DWG", "-C"}, "", 0, 0},
                      options_case{{"PLAN.DWG", "-C", "PRICES.DAT"}, "", 0, 0},
                      options_case{{"PLAN.DWG", "-o"}, "tarveld.dat", 1, 0},
                      options_case{{"PLAN.DWG", "-Oxyz"}, "tarveld.dat", 1, 0},
                      options_case{{"-O", "PLAN.DWG"}, "tarveld.dat", 1, 0},
                      options_case{{"PLAN.DWG", "-X", "-", "-?"}, "tarveld.dat", 0, 3},
                      options_case{
                          {"PLAN.DWG", "EXTRA.DWG", "-x", "-Cp.dat", "-o"}, "p.dat", 1, 1}),
    row_name());

}  // namespace
