/*
 * Checks the help text against the output table and the terminal's width, and checks which command
 * lines count as a question about the program. The text is captured through print_help as a user
 * would get it, while asked_about_program is driven by a table of argument lists.
 */
#include "driver/help.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fake_host.h"
#include "report/output_formats.h"

namespace {

std::string help_text() {
  output_capture out;
  print_help(out.file());
  return out.take();
}

// The help text names every format of the output table, so that a format
// added as a row cannot be missing from it.
TEST(Help, NamesEveryOutputFormat) {
  // Turns the readable list into one name a line: "a, b or c" becomes a, b and c on lines of their
  // own. The inner loop ends because a line feed never forms a separator again.
  std::string names = output_format_names();
  for (const char* separator : {", ", " or "}) {
    for (std::size_t at; (at = names.find(separator)) != std::string::npos;) {
      names.replace(at, std::string(separator).size(), "\n");
    }
  }
  std::string help = help_text();
  std::string option_line = help.substr(help.find("  -Fformat"));
  // Keeps only the -F entry, since a format named elsewhere in the help must not satisfy the
  // check. Continuation lines are indented further, so the cut falls at the next option.
  option_line = option_line.substr(0, option_line.find("\n  -", 1));
  std::istringstream each(names);
  int seen = 0;
  for (std::string name; std::getline(each, name); seen++) {
    EXPECT_NE(option_line.find(name), std::string::npos) << name << " in: " << option_line;
  }
  // Guards the loop itself: an empty list would pass without checking anything, and changed
  // separators would leave a single long name.
  EXPECT_GE(seen, 3);
}

// Every line fits a terminal of 80 columns and ends in a line feed alone.
TEST(Help, FitsEightyColumns) {
  std::string help = help_text();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(help.find('\r'), std::string::npos);
  std::istringstream lines(help);
  // getline drops the line feed, so 79 counts the visible characters and leaves the last column
  // free.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

struct question_case {
  std::vector<std::string> args;  // after the program's name
  program_question asked;
};

class Question : public ::testing::TestWithParam<question_case> {};

TEST_P(Question, IsOnlyTheExactWordAlone) {
  std::vector<std::string> words = GetParam().args;
  // Inserted before any pointer is taken, because growing the vector can move the strings.
  words.insert(words.begin(), "tarveld");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  // This argv has no null pointer at its end, so the function must rely on argc alone.
  EXPECT_EQ(asked_about_program(static_cast<int>(argv.size()), argv.data()), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(Table, Question,
                         ::testing::Values(question_case{{"--help"}, program_question::help},
                                           question_case{{"--version"}, program_question::version},
                                           question_case{{}, program_question::none},
                                           question_case{{"--help", "-O"}, program_question::none},
                                           question_case{{"PLAN.DWG", "--version"},
                                                         program_question::none},
                                           question_case{{"--Help"}, program_question::none},
                                           question_case{{"--help="}, program_question::none},
                                           question_case{{"-h"}, program_question::none},
                                           question_case{{"./--help"}, program_question::none}));

}  // namespace
