// The built binary, run as a user runs it: real files in a temporary
// directory, keys on standard input, standard output compared byte for byte.
#include "program.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "drawing_builder.h"

namespace {

const std::string usage =
    "\n\rTARVELD - bill of materials, priced from tarveld.dat in the current directory\n\r\n\r\n"
    "\n\rUsage: TARVELD <filename.DWG> [-Options] > <output file or device>\n\r\n\r\n"
    "\n\rOptions:  -Ccostfile     Specify different cost file\n"
    "\n\r          -O             Dump Object names only\n";

const std::string heading =
    "\n\nQuan.  Item      Unit Cost   Total\n-----  --------  ---------   ---------";

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string question(const std::string& text) {
  return "\n\r\n\r\n" + text + "\ntry again [Y/N]?\n\n\r\n";
}

TEST(Program, NoArgumentShowsUsage) {
  temp_dir dir;
  program_result r = run_tarveld(dir.path(), {});
  EXPECT_EQ(r.out, text_mode(usage));
  EXPECT_EQ(r.status, 1);
}

TEST(Program, MissingDrawingAskedUntilN) {
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n1\n");
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG"}, "YYN");
  std::string text = question("PLAN.DWG: No such file or directory");
  EXPECT_EQ(r.out, text_mode(text + text + text));
  EXPECT_EQ(r.err, "") << "no terminal: the prompts are not echoed anywhere else";
  EXPECT_EQ(r.status, 3);
}

TEST(Program, EndOfInputAnswersN) {
  temp_dir dir;
  dir.write("tarveld.dat", "");
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG"}, "", true);
  EXPECT_EQ(r.out, text_mode(question("PLAN.DWG: No such file or directory")));
  EXPECT_EQ(r.status, 3);
}

TEST(Program, DrawingPutInPlaceBeforeTheAnswerIsRead) {
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n10\n");
  live_program p(dir.path(), {"PLAN.DWG"});
  ASSERT_TRUE(p.wait_for("try again [Y/N]?"));
  dir.write("PLAN.DWG", build_drawing({"PLAN", {{1, 1}}, {{"DESK", 1, {}}}}));
  p.send("y");
  program_result r = p.finish();
  EXPECT_EQ(r.out, text_mode(question("PLAN.DWG: No such file or directory") + "\n\nDrawing: PLAN" +
                             heading + "\n    2      DESK      10.00       20.00" +
                             "\n--------------------------------------" +
                             "\nGrand Total:                     20.00\n"));
  EXPECT_EQ(r.status, 0);
}

TEST(Program, ShortDrawingHasAnEmptyTitleAndNothingInIt) {
  temp_dir dir;
  dir.write("tarveld.dat", "");
  dir.write("SHORT.DWG", "AB");
  program_result r = run_tarveld(dir.path(), {"SHORT.DWG"});
  EXPECT_EQ(r.out, text_mode("\n\nDrawing: AB" + heading));
  EXPECT_EQ(r.status, 0);
  dir.write("EMPTY.DWG", "");
  r = run_tarveld(dir.path(), {"EMPTY.DWG"});
  EXPECT_EQ(r.out, text_mode("\n\nDrawing: " + heading));
}

TEST(Program, InvalidArgumentGoesToTheConsoleOnly) {
  temp_dir dir;
  dir.write("PLAN.DWG", build_drawing({"PLAN", {}, {{"DESK", 1, {}}}}));
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-X", "-O", "-"});
  EXPECT_EQ(r.out, text_mode("DESK\n0\n"));
  EXPECT_EQ(r.err, "\n\rInvalid argument\n\rInvalid argument");
  EXPECT_EQ(r.status, 0);
}

TEST(Program, NameDumpIsAStarterCostFile) {
  temp_dir dir;
  dir.write("PLAN.DWG", build_drawing({"PLAN", {{1, 2, 2}}, {{"DESK", 2, {}}, {"LAMP", 1, {}}}}));
  program_result dump = run_tarveld(dir.path(), {"PLAN.DWG", "-o"});
  EXPECT_EQ(dump.out, text_mode("DESK\n0\nLAMP\n0\n"));
  EXPECT_EQ(dump.status, 0);
  dir.write("tarveld.dat", dump.out);
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG"});
  EXPECT_EQ(r.out, text_mode("\n\nDrawing: PLAN" + heading + "\n    1      LAMP\n    2      DESK"));
}

TEST(Program, CostFileThatCannotBeOpenedEndsWithStatus2) {
  temp_dir dir;
  dir.write("PLAN.DWG", build_drawing({"PLAN", {}, {}}));
  for (const char* keys : {"Y", "N"}) {
    program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-Cnone.dat"}, keys);
    EXPECT_EQ(r.out, text_mode(question("none.dat: No such file or directory")));
    EXPECT_EQ(r.status, 2);
  }
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-C"}, "N");
  EXPECT_EQ(r.out, text_mode(question(": No such file or directory")));
  EXPECT_EQ(r.status, 2);
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("adir")));
  r = run_tarveld(dir.path(), {"PLAN.DWG", "-Cadir"}, "N");
  EXPECT_EQ(r.out, text_mode(question(std::string("adir: ") + directory_reason)));
  EXPECT_EQ(r.status, 2);
  // With -O the cost file is never opened.
  r = run_tarveld(dir.path(), {"PLAN.DWG", "-Cnone.dat", "-O"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Program, DrawingThatIsADirectoryIsReportedByName) {
  temp_dir dir;
  dir.write("tarveld.dat", "");
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("PLAN.DWG")));
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG"}, "N");
  EXPECT_EQ(r.out, text_mode(question(std::string("PLAN.DWG: ") + directory_reason)));
  EXPECT_EQ(r.status, 3);
}

// A plain file where a directory should be: the path is not found, for the
// drawing and for the cost file alike.
TEST(Program, PathThroughAPlainFileIsNotFound) {
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n1\n");
  dir.write("PLAN.DWG", build_drawing({"PLAN", {{1}}, {{"DESK", 1, {}}}}));
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG/X"}, "N");
  EXPECT_EQ(r.out, text_mode(question("PLAN.DWG/X: No such file or directory")));
  EXPECT_EQ(r.status, 3);
  r = run_tarveld(dir.path(), {"PLAN.DWG", "-Ctarveld.dat/X"}, "N");
  EXPECT_EQ(r.out, text_mode(question("tarveld.dat/X: No such file or directory")));
  EXPECT_EQ(r.status, 2);
}

// Names reach the program whole, whatever their characters: one in the ANSI
// code page of Western Windows (cafe with an acute e) and one outside it
// (Japanese, "nihon") open as drawing and as cost file, and a missing one is
// named in the question in UTF-8, as it was typed.
TEST(Program, NamesOutsideAsciiOpenAndAreNamedAsTyped) {
  const std::string cafe = "caf\xC3\xA9";
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";
  const std::string desk_list =
      "\n\nDrawing: PLAN" + heading + "\n    2      DESK      10.00       20.00" +
      "\n--------------------------------------" + "\nGrand Total:                     20.00\n";
  temp_dir dir;
  dir.write(nihon + ".dat", "DESK\n10\n");
  program_result r = run_tarveld(dir.path(), {nihon + ".dwg", "-C" + nihon + ".dat"}, "N");
  EXPECT_EQ(r.out, text_mode(question(nihon + ".dwg: No such file or directory")));
  EXPECT_EQ(r.status, 3);
  for (const std::string& name : {cafe, nihon}) {
    SCOPED_TRACE(name);
    dir.write(name + ".dwg", build_drawing({"PLAN", {{1, 1}}, {{"DESK", 1, {}}}}));
    r = run_tarveld(dir.path(), {name + ".dwg", "-C" + nihon + ".dat"});
    EXPECT_EQ(r.out, text_mode(desk_list));
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Program, FirstArgumentIsTheDrawingEvenWhenAnOption) {
  temp_dir dir;
  dir.write("PLAN.DWG", build_drawing({"PLAN", {}, {{"DESK", 1, {}}}}));
  program_result r = run_tarveld(dir.path(), {"-O", "PLAN.DWG"}, "N");
  EXPECT_EQ(r.out, text_mode(question("-O: No such file or directory")));
  EXPECT_EQ(r.status, 3);
}

// The example ships its drawing, the description it is made from, its cost
// file and the list and data it gives: all of them must agree.
TEST(Program, ExampleGivesItsList) {
  temp_dir dir;
  std::string examples = std::string(TARVELD_SOURCE_DIR) + "/examples/";
  std::string command = std::string("\"") + MKDWG_BINARY + "\" \"" + examples + "office.txt\" \"" +
                        dir.file("OFFICE.DWG") + "\"";
  ASSERT_EQ(run_command_line(dir.path(), command), 0);
  EXPECT_EQ(file_bytes(dir.file("OFFICE.DWG")), file_bytes(examples + "OFFICE.DWG"));
  dir.write("tarveld.dat", file_bytes(examples + "tarveld.dat"));
  program_result r = run_tarveld(dir.path(), {"OFFICE.DWG"});
  EXPECT_EQ(r.out, text_mode(file_bytes(examples + "OFFICE.LST")));
  EXPECT_EQ(r.status, 0);
  // The data formats are bytes as they are, on every platform.
  r = run_tarveld(dir.path(), {"OFFICE.DWG", "-Fcsv"});
  EXPECT_EQ(r.out, file_bytes(examples + "OFFICE.CSV"));
  r = run_tarveld(dir.path(), {"OFFICE.DWG", "-Fjson"});
  EXPECT_EQ(r.out, file_bytes(examples + "OFFICE.JSON"));
}

// The DXF example, written by ezdxf: nested blocks, a grid, whole-line names.
TEST(Program, DxfExampleGivesItsList) {
  temp_dir dir;
  std::string examples = std::string(TARVELD_SOURCE_DIR) + "/examples/";
  dir.write("OFFICE3.DXF", file_bytes(examples + "OFFICE3.DXF"));
  dir.write("office3.dat", file_bytes(examples + "office3.dat"));
  program_result r = run_tarveld(dir.path(), {"OFFICE3.DXF", "-Coffice3.dat"});
  EXPECT_EQ(r.out, text_mode(file_bytes(examples + "OFFICE3.LST")));
  EXPECT_EQ(r.status, 0);
  // What a CAD bill carries: the lists the README shows under each option.
  const struct {
    const char* option;
    const char* list;
  } cad_lists[] = {
      {"-ACOLOUR", "OFFICE3A.LST"}, {"-L!DEMO*,!EXIST*", "OFFICE3L.LST"},
      {"-V", "OFFICE3V.LST"},       {"-Ntop", "OFFICE3T.LST"},
      {"-Nparts", "OFFICE3P.LST"},  {"-Nkits", "OFFICE3K.LST"},
  };
  for (const auto& c : cad_lists) {
    r = run_tarveld(dir.path(), {"OFFICE3.DXF", "-Coffice3.dat", c.option});
    EXPECT_EQ(r.out, text_mode(file_bytes(examples + c.list))) << c.option;
    EXPECT_EQ(r.status, 0) << c.option;
  }
  r = run_tarveld(dir.path(), {"OFFICE3.DXF", "-Coffice3.dat", "-APART,COLOUR", "-Fcsv"});
  EXPECT_EQ(r.out, file_bytes(examples + "OFFICE3A.CSV"));
}

// A list that never reached its file must not pass for a finished one.
TEST(Program, OutputThatCannotBeWrittenIsAFailure) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device like /dev/full that refuses every write";
#else
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n1\n");
  dir.write("PLAN.DWG", build_drawing({"PLAN", {{1}}, {{"DESK", 1, {}}}}));
  std::string command = "cd '" + dir.path() + "' && '" + tarveld_binary() +
                        "' PLAN.DWG > /dev/full 2> err.txt < /dev/null";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  EXPECT_EQ(file_bytes(dir.file("err.txt")),
            "tarveld: cannot write standard output: No space left on device\n");
  // Status 5 wins over every other: the missing cost file's question, the
  // given-up drawing's, the usage screen, the help and the version, all went nowhere.
  for (const char* args : {"PLAN.DWG -Cnone.dat", "MISSING.DWG", "", "--help", "--version"}) {
    command = "cd '" + dir.path() + "' && '" + tarveld_binary() + "' " + args +
              " > /dev/full 2> /dev/null < /dev/null";
    status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5) << args;
  }
#endif
}

}  // namespace
