// What a newcomer tries first, through the built binary: --help and
// --version, and a drawing read from standard input.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program.h"

namespace {

std::string first_hour_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string example(const std::string& name) {
  return first_hour_file_bytes(std::string(TARVELD_SOURCE_DIR) + "/examples/" + name);
}

// What standard error says after the example's bill, its drawing named so:
// RUG has no cost entry.
std::string office_account(const std::string& name) {
  return "tarveld: " + name + ": 1 object has no cost entry in tarveld.dat\ntarveld: " + name +
         ": no cost entry: 'RUG', quantity 6\n";
}

std::string first_hour_question(const std::string& text) {
  return "\n\r\n\r\n" + text + "\ntry again [Y/N]?\n\n\r\n";
}

TEST(FirstHour, HelpAndVersionAreTheOnlyArgument) {
  temp_dir dir;
  program_result help = run_tarveld(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind(text_mode("Usage: tarveld DRAWING [-Options] > LIST\n"), 0), 0u)
      << help.out;
  // Every option, every output format and every exit status is in it.
  for (const char* word : {"\n  -Ccostfile ", "\n  -O ", "\n  -Fformat ", "\n  -S ", "\n  -Atag",
                           "\n  -Lpattern", "\n  -V ", "\n  -Nmode ", "csv,", "json", "xlsx",
                           "--version", "DRAWING\nof - is standard input", "man tarveld"}) {
    EXPECT_NE(help.out.find(text_mode(word)), std::string::npos) << word;
  }
  for (int status = 0; status <= 8; status++) {
    std::string line = "\n  " + std::to_string(status) + "  ";
    EXPECT_NE(help.out.find(text_mode(line)), std::string::npos) << "status " << status;
  }
  program_result version = run_tarveld(dir.path(), {"--version"});
  EXPECT_EQ(version.out, text_mode(std::string("tarveld ") + TARVELD_VERSION + "\n"));
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.status, 0);
}

// Only the two exact words, alone, ask about the program: anything else is a
// drawing's name and options, as it always was.
struct not_a_question_case {
  const char* name;
  std::vector<std::string> args;
  std::string drawing;  // the name the question gives
  int invalid;          // "Invalid argument" messages
};

class NotAQuestion : public ::testing::TestWithParam<not_a_question_case> {};

TEST_P(NotAQuestion, IsADrawingAsBefore) {
  const not_a_question_case& c = GetParam();
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n1\n");
  program_result r = run_tarveld(dir.path(), c.args, "N");
  EXPECT_EQ(r.out, text_mode(first_hour_question(c.drawing + ": No such file or directory")));
  std::string invalid;
  for (int i = 0; i < c.invalid; i++) invalid += "\n\rInvalid argument";
  EXPECT_EQ(r.err, invalid);
  EXPECT_EQ(r.status, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotAQuestion,
    ::testing::Values(not_a_question_case{"short_h", {"-h"}, "-h", 1},
                      not_a_question_case{"help_and_more", {"--help", "-O"}, "--help", 1},
                      not_a_question_case{
                          "version_after_drawing", {"PLAN.DWG", "--version"}, "PLAN.DWG", 1},
                      not_a_question_case{"capitals", {"--HELP"}, "--HELP", 1},
                      not_a_question_case{"shortened", {"--vers"}, "--vers", 1},
                      not_a_question_case{"one_dash", {"-help"}, "-help", 1}),
    [](const ::testing::TestParamInfo<not_a_question_case>& param) {
      return std::string(param.param.name);
    });

// A drawing named --help is priced as ./--help; --help alone still helps.
TEST(FirstHour, DrawingNamedHelpIsPricedByItsPath) {
  temp_dir dir;
  dir.write("--help", example("OFFICE.DWG"));
  dir.write("tarveld.dat", example("tarveld.dat"));
  program_result r = run_tarveld(dir.path(), {"./--help"});
  EXPECT_EQ(r.out, text_mode(example("OFFICE.LST")));
  EXPECT_EQ(r.err, text_mode(office_account("./--help")));
  EXPECT_EQ(r.status, 0);
  r = run_tarveld(dir.path(), {"--help"});
  EXPECT_EQ(r.out.rfind(text_mode("Usage: tarveld"), 0), 0u);
  EXPECT_EQ(r.status, 0);
}

// Standard input through a pipe, as cat PLAN.DWG | tarveld - would give it:
// legacy and DXF drawings alike, DXF known by its content alone, no
// "Invalid argument" for the "-".
TEST(FirstHour, DashReadsTheDrawingFromAPipe) {
  temp_dir dir;
  dir.write("tarveld.dat", example("tarveld.dat"));
  dir.write("office3.dat", example("office3.dat"));
  program_result r = run_tarveld(dir.path(), {"-"}, example("OFFICE.DWG"));
  EXPECT_EQ(r.out, text_mode(example("OFFICE.LST")));
  EXPECT_EQ(r.err, text_mode(office_account("-")));
  EXPECT_EQ(r.status, 0);
  r = run_tarveld(dir.path(), {"-", "-Fcsv"}, example("OFFICE.DWG"));
  EXPECT_EQ(r.out, example("OFFICE.CSV"));
  EXPECT_EQ(r.status, 0);
  // The title of a DXF drawing is its file's name: here "-".
  std::string dxf_list = example("OFFICE3.LST");
  dxf_list.replace(dxf_list.find("Drawing: OFFICE3"), 16, "Drawing: -");
  r = run_tarveld(dir.path(), {"-", "-Coffice3.dat"}, example("OFFICE3.DXF"));
  EXPECT_EQ(r.out, text_mode(dxf_list));
  EXPECT_EQ(r.status, 0);
  r = run_tarveld(dir.path(), {"-", "-O"}, example("OFFICE3.DXF"));
  EXPECT_EQ(r.out.rfind(text_mode("Chair\n0\n"), 0), 0u) << r.out;
  EXPECT_EQ(r.status, 0);
}

// With the drawing on standard input and no terminal (the runs here have
// none), no key can come: every question is answered N at once, and no
// byte of the drawing is taken for a key.
TEST(FirstHour, DashWithoutATerminalAnswersEveryQuestionN) {
  temp_dir dir;
  dir.write("tarveld.dat", example("tarveld.dat"));
  // Y bytes in the drawing would be taken as yes, again and again.
  program_result r = run_tarveld(dir.path(), {"-", "-Cnone.dat"}, std::string(4096, 'Y'));
  EXPECT_EQ(r.out, text_mode(first_hour_question("none.dat: No such file or directory")));
  EXPECT_EQ(r.status, 2);
  r = run_tarveld(dir.path(), {"-", "-Cnone.dat", "-Fjson"}, example("OFFICE.DWG"));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(occurrences(r.err, "try again [Y/N]?"), 1);
  EXPECT_EQ(r.status, 2);
#ifndef _WIN32
  // Standard input closed: the drawing is empty, as /dev/null would be.
  r = run_tarveld(dir.path(), {"-"}, program_input::closed);
  EXPECT_EQ(r.out.rfind(text_mode("\n\nDrawing: \n\nQuan."), 0), 0u) << r.out;
#endif
}

#ifndef _WIN32
// A regular file redirected to standard input, read on the reader's thread
// past its first megabytes like any drawing, without a terminal (setsid).
TEST(FirstHour, DashReadsARedirectedFile) {
  temp_dir dir;
  dir.write("tarveld.dat", example("tarveld.dat"));
  dir.write("OFFICE.DWG", example("OFFICE.DWG"));
  std::string command = "setsid -w '" + tarveld_binary() + "' - < OFFICE.DWG > out.txt 2> err.txt";
  int status = run_command_line(dir.path(), command);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(first_hour_file_bytes(dir.file("out.txt")), example("OFFICE.LST"));
  EXPECT_EQ(first_hour_file_bytes(dir.file("err.txt")), office_account("-"));
  // A directory as standard input is refused like a directory named.
  command = "setsid -w '" + tarveld_binary() + "' - < . > out.txt 2> err.txt";
  status = run_command_line(dir.path(), command);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(first_hour_file_bytes(dir.file("out.txt")),
            first_hour_question(std::string("-: ") + directory_reason));
}
#endif

}  // namespace
