// What is read is what is billed, through the built binary: a drawing cut
// short is never complete, a name never steers the output, an application
// group is the application's, memory running out is a clean end, and real
// drawings of another writer are read.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawing_builder.h"
#include "dxf_files.h"
#include "program.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVELD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARVELD_SANITIZED 1
#endif
#endif

namespace {

const std::string replacement = "\xEF\xBF\xBD";

// DESK 7 and CHAIR 9, each placed in model space; the blocks come after the
// entities, as some writers put them.
dxf_groups office_after_entities() {
  dxf_groups d = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"},
                  {0, "SECTION"}, {2, "ENTITIES"}};
  for (int i = 0; i < 7; i++) d = d + dxf_insert("DESK");
  d = d + dxf_insert("CHAIR", 3, 3);
  d = d + dxf_groups{{0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}};
  d = d + dxf_block("DESK", 0, {}) + dxf_block("CHAIR", 0, {});
  return d + dxf_groups{{0, "ENDSEC"}, {0, "EOF"}};
}

std::string cut_after(const std::string& file, const std::string& marker, int nth) {
  std::size_t at = 0;
  for (int i = 0; i < nth; i++) at = file.find(marker, at) + marker.size();
  return file.substr(0, at);
}

class WhatIsRead : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("tarveld.dat", "DESK\n100\nCHAIR\n10\n"); }
  temp_dir dir;
};

// Whole, the drawing is complete; cut between its sections it is counted as
// far as it goes and never complete (status 4, "complete": false, the
// warning), -S makes that 7; cut inside a section it is refused.
TEST_F(WhatIsRead, ACutDrawingIsNeverComplete) {
  std::string whole = dxf_file(office_after_entities(), dxf_test_form::ascii);
  const std::string warning = "tarveld: PLAN.DXF: warning: no 0 EOF after the last section\n";
  struct cut_case {
    const char* what;
    std::string bytes;
    int status;
    const char* items;  // the CSV's records after its header, or "" when refused
  };
  const cut_case cases[] = {
      {"whole", whole, 0, "7,DESK,100,700\r\n9,CHAIR,10,90\r\n"},
      {"after the entities", cut_after(whole, "ENDSEC\n", 2), 4, "7,DESK,100,700\r\n9,CHAIR,10,90\r\n"},
      {"after the header", cut_after(whole, "ENDSEC\n", 1), 4, ""},
      {"inside the blocks", whole.substr(0, whole.find("CHAIR\n", whole.find("BLOCKS"))), 6, ""},
  };
  for (const cut_case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("PLAN.DXF", c.bytes);
    program_result csv = run_tarveld(dir.path(), {"PLAN.DXF", "-Fcsv"});
    EXPECT_EQ(csv.status, c.status);
    if (c.status == 6) {
      EXPECT_EQ(csv.out, "");
      continue;
    }
    EXPECT_EQ(csv.out, "quantity,item,unit_cost,total\r\n" + std::string(c.items));
    program_result json = run_tarveld(dir.path(), {"PLAN.DXF", "-Fjson"});
    EXPECT_EQ(json.status, c.status);
    bool complete = c.status == 0;
    EXPECT_NE(json.out.find(complete ? "\"complete\": true" : "\"complete\": false"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(csv.err.find(warning) != std::string::npos, !complete) << csv.err;
    program_result strict = run_tarveld(dir.path(), {"PLAN.DXF", "-S"});
    EXPECT_EQ(strict.status, complete ? 0 : 7);
  }
}

// However a drawing spells a control character in a name, every output
// shows U+FFFD: -O, the CSV, the JSON, the printed list and the account.
TEST_F(WhatIsRead, ControlCharactersInNamesNeverReachTheOutput) {
  struct shown_name_case {
    const char* what;
    dxf_test_form form;
    std::string raw;   // as the file holds it
    std::string text;  // as every output shows it
  };
  const shown_name_case cases[] = {
      {"LF in a binary name", dxf_test_form::binary, "DESK\n999\nCHAIR",
       "DESK" + replacement + "999" + replacement + "CHAIR"},
      {"ESC in an ASCII name", dxf_test_form::ascii, "\x1B]0;owned\x07LAMP",
       replacement + "]0;owned" + replacement + "LAMP"},
      {"NUL in a binary R12 name", dxf_test_form::binary_r12, "", ""},
      {"NUL in an ASCII name", dxf_test_form::ascii, std::string("SO\0FA", 5),
       "SO" + replacement + "FA"},
      {"an escaped LF in ASCII", dxf_test_form::ascii, "A\\U+000AB", "A" + replacement + "B"},
  };
  for (const shown_name_case& c : cases) {
    if (c.raw.empty()) continue;  // a binary string ends at its zero byte: no NUL to hold
    SCOPED_TRACE(c.what);
    dir.write("PLAN.DXF", dxf_file(dxf_drawing("AC1009", "", dxf_block(c.raw, 0, {}),
                                               dxf_insert(c.raw, 2, 1)),
                                   c.form));
    // -O: one name, one line, then its 0.
    program_result names = run_tarveld(dir.path(), {"PLAN.DXF", "-O"});
    EXPECT_EQ(names.status, 0);
    EXPECT_EQ(names.out, c.text + "\n0\n");
    program_result csv = run_tarveld(dir.path(), {"PLAN.DXF", "-Fcsv"});
    EXPECT_EQ(csv.out, "quantity,item,unit_cost,total\r\n2," + c.text + ",,\r\n");
    EXPECT_NE(csv.err.find("name '" + c.text + "' could not be decoded"), std::string::npos)
        << csv.err;
    program_result json = run_tarveld(dir.path(), {"PLAN.DXF", "-Fjson"});
    EXPECT_NE(json.out.find("\"item\": \"" + c.text + "\""), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("\\u00"), std::string::npos) << json.out;
    // Priced, the name is on the printed list, as text.
    dir.write("prices.dat", c.text + "\n5\n");
    program_result list = run_tarveld(dir.path(), {"PLAN.DXF", "-Cprices.dat"});
    EXPECT_EQ(list.out.find_first_of(std::string("\x1B\x07\0", 3)), std::string::npos);
    EXPECT_NE(list.out.find(c.text), std::string::npos) << list.out;
  }
}

// A legacy drawing's text list and -O stay byte for byte; its CSV and JSON
// show control bytes as U+FFFD.
TEST_F(WhatIsRead, LegacyNamesAreTextInTheDataFormats) {
  drawing_plan plan{"PLAN", {{1, 1}}, {{std::string("A\x1B[2J"), 1, {}}}};
  dir.write("PLAN.DWG", build_drawing(plan));
  dir.write("tarveld.dat", "");
  program_result names = run_tarveld(dir.path(), {"PLAN.DWG", "-O"});
  EXPECT_EQ(names.out, text_mode("A\x1B[2J\n0\n"));
  program_result csv = run_tarveld(dir.path(), {"PLAN.DWG", "-Fcsv"});
  EXPECT_EQ(csv.out, "quantity,item,unit_cost,total\r\n2,A" + replacement + "[2J,,\r\n");
  program_result json = run_tarveld(dir.path(), {"PLAN.DWG", "-Fjson"});
  EXPECT_NE(json.out.find("\"item\": \"A" + replacement + "[2J\""), std::string::npos) << json.out;
}

// Within 102 {NAME ... 102 } no code is the INSERT's own.
TEST_F(WhatIsRead, AnApplicationGroupIsTheApplications) {
  dxf_groups blocks = dxf_block("DESK", 0, {}) + dxf_block("CHAIR", 0, {});
  dxf_groups entities = {{0, "INSERT"}, {2, "DESK"},    {102, "{ACAD_REACTORS"},
                         {70, "5"},     {71, "3"},      {2, "CHAIR"},
                         {67, "1"},     {330, "1F"},    {102, "}"},
                         {0, "INSERT"}, {102, "{APP"},  {67, "1"},
                         {102, "}"},    {2, "CHAIR"},   {70, "2"}};
  for (dxf_test_form form : {dxf_test_form::ascii, dxf_test_form::binary}) {
    dir.write("PLAN.DXF", dxf_file(dxf_drawing("AC1015", "", blocks, entities), form));
    program_result r = run_tarveld(dir.path(), {"PLAN.DXF", "-Fcsv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "quantity,item,unit_cost,total\r\n1,DESK,100,100\r\n2,CHAIR,10,20\r\n");
  }
}

// The file ended before its records did: the legacy list stands as the
// legacy rules make it, status 0, and the account says what was promised
// and what was held; -S makes that 7.
TEST_F(WhatIsRead, ALegacyDrawingCutShortIsSaid) {
  drawing_plan plan{"PLAN", {{1, 1, 2}, {2}}, {{"DESK", 1, {}}, {"CHAIR", 2, {}}}};
  std::string whole = build_drawing(plan);
  dir.write("WHOLE.DWG", whole);
  program_result sound = run_tarveld(dir.path(), {"WHOLE.DWG"});
  EXPECT_EQ(sound.err.find("ends"), std::string::npos) << sound.err;
  dir.write("PLAN.DWG", whole.substr(0, whole.size() - 10));
  program_result cut = run_tarveld(dir.path(), {"PLAN.DWG"});
  EXPECT_EQ(cut.status, 0);
  EXPECT_NE(cut.err.find("tarveld: PLAN.DWG: the drawing ends before its records do: its header "
                         "promises 2 placement groups and 2 definitions, the file holds 2 and 1\n"),
            std::string::npos)
      << cut.err;
  EXPECT_EQ(run_tarveld(dir.path(), {"PLAN.DWG", "-S"}).status, 7);
  dir.write("PLAN.DWG", whole.substr(0, 100));
  EXPECT_NE(run_tarveld(dir.path(), {"PLAN.DWG"})
                .err.find("tarveld: PLAN.DWG: the drawing ends within its header (100 of 187 bytes)"),
            std::string::npos);
}

// A whole line longer than 64 KiB refuses the cost file with its line
// number, before anything is listed, however the drawing is known for DXF;
// the endless line of /dev/zero too. The legacy rules cut such a line, as
// they always did.
TEST_F(WhatIsRead, AnOverlongCostLineRefusesTheCostFile) {
  std::string drawing =
      dxf_file(dxf_drawing("AC1009", "", dxf_block("DESK", 0, {}), dxf_insert("DESK")),
               dxf_test_form::ascii);
  dir.write("PLAN.DXF", drawing);
  dir.write("BYCONTENT.DWG", drawing);
  dir.write("prices.dat", "DESK\n100\n" + std::string(65537, 'X') + "\n5\n");
  for (const char* name : {"PLAN.DXF", "BYCONTENT.DWG"}) {
    SCOPED_TRACE(name);
    program_result r = run_tarveld(dir.path(), {name, "-Cprices.dat", "-Fjson"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarveld: prices.dat: line 3 is longer than 65536 bytes; not read as a cost file\n");
    r = run_tarveld(dir.path(), {name, "-C/dev/zero"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarveld: /dev/zero: line 1 is longer than 65536 bytes; not read as a cost file\n");
  }
  // 65536 bytes is still a name.
  dir.write("prices.dat", "DESK\n100\n" + std::string(65536, 'X') + "\n5\n");
  EXPECT_EQ(run_tarveld(dir.path(), {"PLAN.DXF", "-Cprices.dat"}).status, 0);
  drawing_plan plan{"PLAN", {{1}}, {{"DESK", 1, {}}}};
  dir.write("PLAN.DWG", build_drawing(plan));
  dir.write("prices.dat", "DESK\n100\n" + std::string(70000, 'X') + "\n5\n");
  EXPECT_EQ(run_tarveld(dir.path(), {"PLAN.DWG", "-Cprices.dat"}).status, 0);
}

#ifndef TARVELD_SANITIZED
// The binary with its address space limited, in a child of its own.
program_result run_limited(const std::string& dir, const std::vector<std::string>& args,
                           unsigned long megabytes) {
  std::string out = dir + "/limited.out", err = dir + "/limited.err";
  pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = megabytes * 1024 * 1024;
    if (::chdir(dir.c_str()) != 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int n = ::open("/dev/null", O_RDONLY);
    ::dup2(n, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::string binary = tarveld_binary();
    std::vector<char*> argv = {&binary[0]};
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  return {slurp(out), slurp(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Memory running out is a clean end: the file named, nothing on standard
// output, status 8; no abort and no core. A drawing of few names runs in the
// same limit.
TEST_F(WhatIsRead, RunningOutOfMemoryIsACleanEnd) {
  const unsigned long limit_mb = 96;
  std::string chain = "  0\nSECTION\n  2\nBLOCKS\n";
  const int blocks = 400000;
  for (int i = 0; i < blocks; i++) {
    chain += "  0\nBLOCK\n  2\nB" + std::to_string(i) + "\n  0\nINSERT\n  2\nB" +
             std::to_string(i + 1) + "\n  0\nENDBLK\n";
  }
  chain += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nINSERT\n  2\nB0\n  0\nENDSEC\n  0\nEOF\n";
  dir.write("CHAIN.DXF", chain);
  dir.write("SMALL.DXF", dxf_file(dxf_drawing("AC1009", "", dxf_block("DESK", 0, {}),
                                              dxf_insert("DESK")),
                                  dxf_test_form::ascii));
  program_result small = run_limited(dir.path(), {"SMALL.DXF", "-Fjson"}, limit_mb);
  ASSERT_EQ(small.status, 0) << small.err;
  for (const char* format : {"-Fjson", "-Fcsv", "-Ftext"}) {
    SCOPED_TRACE(format);
    program_result r = run_limited(dir.path(), {"CHAIN.DXF", format}, limit_mb);
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarveld: CHAIN.DXF: not enough memory to count this drawing\n");
  }
  // While the cost file is read, it is the one named.
  std::string costs;
  for (int i = 0; i < 2000000; i++) costs += "ITEM" + std::to_string(i) + "\n1\n";
  dir.write("prices.dat", costs);
  program_result r = run_limited(dir.path(), {"SMALL.DXF", "-Cprices.dat"}, limit_mb);
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tarveld: prices.dat: not enough memory to count this drawing\n");
}
#endif

// LibreCAD's library drawings, written by dxflib 2.0 with an ENDSEC inside
// their HEADER, are read where the package is installed.
TEST_F(WhatIsRead, ReadsTheDrawingsOfLibreCadsLibrary) {
  const std::string drawing = "/usr/share/librecad/library/misc/screw.dxf";
  if (::access(drawing.c_str(), R_OK) != 0) {
    GTEST_SKIP() << "librecad-data is not installed: no " << drawing;
  }
  program_result r = run_tarveld(dir.path(), {drawing, "-Fjson"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"complete\": true"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("not a readable DXF drawing"), std::string::npos) << r.err;
}

}  // namespace
