/*
 * Runs read_options over a table of command lines and checks the cost file, the dump and strict
 * flags, the format and the exact console text. Each row is a test of its own: the body puts a
 * program name before the row's arguments, builds an argv from them and passes a fake host whose
 * console text is compared at the end.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "fake_host.h"

namespace {

// The last two fields have defaults, so rows that concern neither format nor strictness stop after
// the invalid count.
struct options_case {
  std::vector<std::string> args;  // after the program's name
  std::string cost_file;
  int dump;
  int invalid;  // "Invalid argument" messages
  const char* format = "text";  // nullptr: no format has the name
  bool strict = false;
};

class Options : public ::testing::TestWithParam<options_case> {};

TEST_P(Options, AreReadFromRightToLeft) {
  const options_case& c = GetParam();
  std::vector<std::string> words = c.args;
  // With this word at index 0 the drawing lands at index 1, the one place where a lone "-" is not
  // an invalid option.
  words.insert(words.begin(), "tarveld");
  std::vector<char*> argv;
  // The pointers go into the strings of words, so words must not grow or change once this loop has
  // begun.
  for (std::string& w : words) argv.push_back(&w[0]);
  fake_host fake;
  const host_services* host = fake.services();
  run_options options = read_options(static_cast<int>(argv.size()), argv.data(), host);
  EXPECT_EQ(options.cost_file_name, c.cost_file);
  EXPECT_EQ(options.dump_names_only, c.dump != 0);
  if (c.format == nullptr) {
    EXPECT_EQ(options.format, nullptr);
  } else {
    // Ends the test on a null format, before the next line reads through it.
    ASSERT_NE(options.format, nullptr);
    EXPECT_STREQ(options.format->name, c.format);
  }
  EXPECT_EQ(options.strict, c.strict);
  // Comparing with exactly this many copies also catches a message too many or any other console
  // text.
  std::string message;
  for (int i = 0; i < c.invalid; i++) message += "\n\rInvalid argument";
  EXPECT_EQ(fake.console, message) << "options write to the console alone";
}

// -COST.DAT is read as -C with the file OST.DAT, since the second character alone chooses. A bare
// -C does not take the next word as its value, so the name is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    ::testing::Values(
        options_case{{"PLAN.DWG"}, "tarveld.dat", 0, 0},
        options_case{{"PLAN.DWG", "-CA.DAT", "-CB.DAT"}, "A.DAT", 0, 0},
        options_case{{"PLAN.DWG", "-cprices.dat"}, "prices.dat", 0, 0},
        options_case{{"PLAN.DWG", "-COST.DAT"}, "OST.DAT", 0, 0},
        options_case{{"PLAN.DWG", "-C"}, "", 0, 0},
        options_case{{"PLAN.DWG", "-C", "PRICES.DAT"}, "", 0, 0},
        options_case{{"PLAN.DWG", "-o"}, "tarveld.dat", 1, 0},
        options_case{{"PLAN.DWG", "-Oxyz"}, "tarveld.dat", 1, 0},
        options_case{{"-O", "PLAN.DWG"}, "tarveld.dat", 1, 0},
        options_case{{"PLAN.DWG", "-X", "-", "-?"}, "tarveld.dat", 0, 3},
        // The drawing "-" is standard input; a "-" after it is no option.
        options_case{{"-", "-Cp.dat"}, "p.dat", 0, 0},
        options_case{{"-", "-"}, "tarveld.dat", 0, 1},
        options_case{{"PLAN.DWG", "EXTRA.DWG", "-x", "-Cp.dat", "-o"}, "p.dat", 1, 1},
        // Formats: any case, the leftmost counts, anything else is unknown.
        options_case{{"PLAN.DWG", "-Fcsv"}, "tarveld.dat", 0, 0, "csv"},
        options_case{{"PLAN.DWG", "-fJSON"}, "tarveld.dat", 0, 0, "json"},
        options_case{{"PLAN.DWG", "-FText"}, "tarveld.dat", 0, 0, "text"},
        options_case{{"PLAN.DWG", "-Fcsv", "-Fjson"}, "tarveld.dat", 0, 0, "csv"},
        options_case{{"PLAN.DWG", "-Fxyz", "-Fcsv"}, "tarveld.dat", 0, 0, nullptr},
        options_case{{"PLAN.DWG", "-F"}, "tarveld.dat", 0, 0, nullptr},
        options_case{{"PLAN.DWG", "-Fcsvx"}, "tarveld.dat", 0, 0, nullptr},
        // Strict, in either case, with its letter alone counting.
        options_case{{"PLAN.DWG", "-S"}, "tarveld.dat", 0, 0, "text", true},
        options_case{{"PLAN.DWG", "-sx", "-Fjson"}, "tarveld.dat", 0, 0, "json", true}),
    row_name());

}  // namespace
