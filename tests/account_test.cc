// The account of a bill, through the built binary: what standard error says
// after the bill (and the JSON's "warnings"), -S and its status 7, and that
// standard output stays what it was.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "drawing_builder.h"
#include "dxf_files.h"
#include "program.h"

namespace {

using plain_json = nlohmann::json;

#ifndef _WIN32
std::string account_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
#endif

// The lines of standard error, each without its line feed (and the CR that
// a Windows text stream puts before it).
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The JSON's warnings with the prefix of standard error, as its lines are.
std::vector<std::string> json_warnings(const std::string& out) {
  plain_json document = plain_json::parse(out);
  std::vector<std::string> said;
  for (const plain_json& text : document["warnings"])
    said.push_back("tarveld: " + text.get<std::string>());
  return said;
}

struct cost_text_case {
  const char* text;
  double read_as;  // the unit cost the bill holds
  const char* said;  // how the account says it; nullptr for nothing
};

// Cost texts as price lists hold them. The legacy reading of each stays
// what it was: the number that begins the line.
const cost_text_case cost_text_cases[] = {
    {"12.50", 12.5, nullptr},
    {"12.50 each", 12.5, nullptr},
    {"12.50\tper piece", 12.5, nullptr},
    {"0", 0, nullptr},
    {"-3", -3, nullptr},
    {".5", 0.5, nullptr},
    {"2.5E2", 250, nullptr},
    {"$189.00", 0, "0"},
    {"\xE2\x82\xAC" "12.80", 0, "0"},
    {"12.80 EUR", 12.8, "12.8"},
    {"12.80\xE2\x82\xAC", 12.8, "12.8"},
    {"1,149.99", 1, "1"},
    {"329,50", 329, "329"},
    {"1 149.99", 1, "1"},
    {"n/a", 0, "0"},
    {"each 12.50", 0, "0"},
    {"EUR 12.80", 0, "0"},
};

// One object for each case, all placed once, each priced by its own entry;
// a last name without its cost line closes the file.
class Account : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing_plan plan{"PLAN", {{}}, {}};
    std::string costs;
    unsigned slot = 1;
    for (const cost_text_case& c : cost_text_cases) {
      std::string name = "N" + std::to_string(slot);
      plan.groups[0].push_back(slot);
      plan.definitions.push_back({name, slot, {}});
      costs += name + "\r\n" + c.text + "\r\n";
      slot++;
    }
    dir.write("PLAN.DWG", build_drawing(plan));
    dir.write("tarveld.dat", costs + "\r\nLAST\r\n");
  }
  temp_dir dir;
};

TEST_F(Account, EachCostTextThatIsNotAPlainNumberIsSaidWithItsLine) {
  program_result list = run_tarveld(dir.path(), {"PLAN.DWG"});
  program_result data = run_tarveld(dir.path(), {"PLAN.DWG", "-Fjson"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(data.status, 0);
  std::vector<std::string> expected;
  plain_json items = plain_json::parse(data.out)["items"];
  for (std::size_t i = 0; i < std::size(cost_text_cases); i++) {
    const cost_text_case& c = cost_text_cases[i];
    EXPECT_EQ(items[i]["unit_cost"].get<double>(), c.read_as) << c.text;
    if (c.said != nullptr) {
      expected.push_back("tarveld: tarveld.dat: line " + std::to_string(2 * i + 2) +
                         ": cost text '" + c.text + "' read as " + c.said);
    }
  }
  expected.push_back("tarveld: tarveld.dat: line " +
                     std::to_string(2 * std::size(cost_text_cases) + 2) +
                     ": no cost line after 'LAST'; read as 0");
  EXPECT_EQ(lines_of(list.err), expected);
  EXPECT_EQ(lines_of(data.err), expected);
  EXPECT_EQ(json_warnings(data.out), expected) << "the same texts, in the same order";
  // The list itself is as it was: N5 at -3, and N8 (read as 0) a short line.
  char n5[64];
  std::snprintf(n5, sizeof n5, "\n%5d  %8s  %9.2f   %9.2f\n", 1, "N5", -3.0, -3.0);
  EXPECT_EQ(occurrences(list.out, text_mode(n5)), 1) << list.out;
  EXPECT_EQ(occurrences(list.out, text_mode("\n    1        N8\n")), 1) << list.out;
}

// -S: the bill in full, then status 7 when the account said anything; 5
// (standard output lost) still wins.
TEST_F(Account, StrictEndsWithSevenWhenAnythingWasSaid) {
  program_result plain = run_tarveld(dir.path(), {"PLAN.DWG"});
  program_result strict = run_tarveld(dir.path(), {"PLAN.DWG", "-S"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(strict.status, 7);
  EXPECT_EQ(strict.out, plain.out);
  EXPECT_EQ(strict.err, plain.err);
  program_result data = run_tarveld(dir.path(), {"PLAN.DWG", "-s", "-Fcsv"});
  EXPECT_EQ(data.status, 7);
  // A clean cost file: nothing to say, status 0 with -S as without.
  dir.write("clean.dat", "N1\n1\nN2\n2\n");
  dir.write("TWO.DWG", build_drawing({"TWO", {{1, 2, 2}}, {{"N1", 1, {}}, {"n2", 2, {}}}}));
  for (const char* format : {"-Ftext", "-Fcsv", "-Fjson"}) {
    program_result clean = run_tarveld(dir.path(), {"TWO.DWG", "-Cclean.dat", "-S", format});
    EXPECT_EQ(clean.status, 0) << format;
    EXPECT_EQ(clean.err, "") << format;
  }
  EXPECT_EQ(plain_json::parse(
                run_tarveld(dir.path(), {"TWO.DWG", "-Cclean.dat", "-Fjson"}).out)["warnings"],
            plain_json::array());
#ifndef _WIN32
  // Standard output that refuses every write: 5, whatever -S would say.
  std::string command = "cd '" + dir.path() + "' && '" + tarveld_binary() +
                        "' PLAN.DWG -S > /dev/full 2> err.txt < /dev/null";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  EXPECT_EQ(
      occurrences(account_file_bytes(dir.file("err.txt")), "tarveld: cannot write standard output"),
      1);
#endif
}

// Objects without a cost entry: how many, then each with its quantity, in
// the list's order; the printed list leaves them out as it always did.
TEST(AccountOfPrices, EveryUnpricedObjectIsNamedAfterACount) {
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n249.50\n");
  dir.write("PLAN.DWG", build_drawing({"PLAN",
                                       {{1, 1, 2, 3, 3, 3}, {4}},
                                       {{"DESK", 1, {}}, {"RUG", 2, {}}, {"LAMP\x1B", 3, {}},
                                        {"Caf\x82", 4, {}}}}));
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(lines_of(r.err),
            (std::vector<std::string>{
                "tarveld: PLAN.DWG: 3 objects have no cost entry in tarveld.dat",
                "tarveld: PLAN.DWG: no cost entry: 'RUG', quantity 1",
                // ESC never reaches the terminal; the DOS code page's é is read as é.
                "tarveld: PLAN.DWG: no cost entry: 'LAMP\xEF\xBF\xBD', quantity 3",
                "tarveld: PLAN.DWG: no cost entry: 'Caf\xC3\xA9', quantity 1"}));
  EXPECT_EQ(occurrences(r.out, "RUG"), 0);
  dir.write("other.dat", "DESK\n1\nRUG\n2\nLAMP\x1B\n3\n");
  program_result one = run_tarveld(dir.path(), {"PLAN.DWG", "-Cother.dat", "-Fcsv"});
  EXPECT_EQ(lines_of(one.err),
            (std::vector<std::string>{
                "tarveld: PLAN.DWG: 1 object has no cost entry in other.dat",
                "tarveld: PLAN.DWG: no cost entry: 'Caf\xC3\xA9', quantity 1"}));
}

// Nothing placed at all, in a legacy drawing and in a DXF drawing of blocks
// alone: the list is as empty as ever, and the account says why.
TEST(AccountOfPrices, ADrawingWithNothingPlaced) {
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n1\n");
  dir.write("EMPTY.DWG", build_drawing({"EMPTY", {}, {{"DESK", 1, {}}}}));
  dir.write("LIB.DXF", dxf_file(dxf_drawing("AC1009", "", dxf_block("DESK", 0, {}), {}),
                                dxf_test_form::ascii));
  for (const char* name : {"EMPTY.DWG", "LIB.DXF"}) {
    program_result r = run_tarveld(dir.path(), {name});
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(lines_of(r.err), (std::vector<std::string>{"tarveld: " + std::string(name) +
                                                         ": no object is placed in the drawing"}))
        << name;
    EXPECT_EQ(run_tarveld(dir.path(), {name, "-S"}).status, 7) << name;
    program_result data = run_tarveld(dir.path(), {name, "-Fjson"});
    EXPECT_EQ(json_warnings(data.out), lines_of(r.err)) << name;
  }
  // -O writes names, not a bill: nothing to say.
  EXPECT_EQ(run_tarveld(dir.path(), {"EMPTY.DWG", "-O"}).err, "");
  // Model space places only a dimension's block: no object is placed.
  dir.write("DIM.DXF", dxf_file(dxf_drawing("AC1009", "", dxf_block("*D1", 1, {}),
                                            dxf_insert("*D1")),
                                dxf_test_form::ascii));
  EXPECT_EQ(lines_of(run_tarveld(dir.path(), {"DIM.DXF"}).err),
            (std::vector<std::string>{"tarveld: DIM.DXF: no object is placed in the drawing"}));
  // A desk is placed, but -L leaves no layer to count it on: the list is
  // empty by the user's own rule, and that is no gap in the drawing.
  dir.write("ONE.DXF", dxf_file(dxf_drawing("AC1009", "", dxf_block("DESK", 0, {}),
                                            dxf_insert("DESK")),
                                dxf_test_form::ascii));
  program_result filtered = run_tarveld(dir.path(), {"ONE.DXF", "-L!0", "-S"});
  EXPECT_EQ(filtered.err, "");
  EXPECT_EQ(filtered.status, 0);
}

// A name in which something could not be decoded: invalid UTF-8 in an R2007
// drawing, a byte that the drawing's code page does not define.
TEST(AccountOfPrices, NamesThatCouldNotBeDecoded) {
  temp_dir dir;
  dir.write("tarveld.dat", "BAD\xEF\xBF\xBD" "A\n5\nGOOD\n1\n");
  dxf_groups blocks = dxf_block("BAD\xFF" "A", 0, {}) + dxf_block("GOOD", 0, {});
  dxf_groups entities = dxf_insert("BAD\xFF" "A") + dxf_insert("GOOD");
  dir.write("NEW.DXF",
            dxf_file(dxf_drawing("AC1021", "", blocks, entities), dxf_test_form::ascii));
  dir.write("OLD.DXF", dxf_file(dxf_drawing("AC1015", "ANSI_1253", blocks, entities),
                                dxf_test_form::binary));
  for (const char* name : {"NEW.DXF", "OLD.DXF"}) {
    program_result r = run_tarveld(dir.path(), {name, "-S"});
    EXPECT_EQ(r.status, 7) << name;
    EXPECT_EQ(lines_of(r.err), (std::vector<std::string>{
                                   "tarveld: " + std::string(name) +
                                   ": name 'BAD\xEF\xBF\xBD" "A' could not be decoded"}))
        << name;
    // With -O too: the starter cost file names it as it reads.
    EXPECT_EQ(lines_of(run_tarveld(dir.path(), {name, "-O"}).err), lines_of(r.err)) << name;
  }
}

// An attribute value that -A splits by is decoded as a name is: where it
// could not be, the account says so; a tag that is not asked for says nothing.
TEST(AccountOfPrices, AttributeValuesThatCouldNotBeDecoded) {
  temp_dir dir;
  dir.write("tarveld.dat", "CHAIR\n5\n");
  dxf_groups chair = {{0, "INSERT"}, {2, "CHAIR"}, {66, "1"},     {0, "ATTRIB"},
                      {2, "COLOUR"}, {1, "bl\xFF" "e"}, {0, "SEQEND"}};
  chair = chair + chair;  // two chairs of the one value: it is said once
  dir.write("NEW.DXF", dxf_file(dxf_drawing("AC1021", "", dxf_block("CHAIR", 0, {}), chair),
                                dxf_test_form::ascii));
  program_result r = run_tarveld(dir.path(), {"NEW.DXF", "-Acolour", "-Fjson"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(lines_of(r.err),
            (std::vector<std::string>{
                "tarveld: NEW.DXF: colour value 'bl\xEF\xBF\xBD" "e' could not be decoded"}));
  EXPECT_EQ(json_warnings(r.out), lines_of(r.err));
  EXPECT_EQ(run_tarveld(dir.path(), {"NEW.DXF", "-Apart"}).err, "");
}

// -C PRICES.DAT: the name is empty and the cost file cannot be opened, as
// ever; standard error then says where the name goes.
TEST(AccountOfPrices, ABlankAfterTheCostOption) {
  temp_dir dir;
  dir.write("PLAN.DWG", build_drawing({"PLAN", {{1}}, {{"DESK", 1, {}}}}));
  dir.write("PRICES.DAT", "DESK\n1\n");
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG", "-C", "PRICES.DAT"}, "N");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(occurrences(r.out, "try again [Y/N]?"), 1) << r.out;
  EXPECT_EQ(r.err, text_mode("tarveld: the cost file's name goes right after -C, with no blank: "
                             "-CPRICES.DAT\n"));
  r = run_tarveld(dir.path(), {"PLAN.DWG", "-CPRICES.DAT", "-c"}, "N");
  EXPECT_EQ(r.status, 0) << "the leftmost -C counts";
  EXPECT_EQ(r.err, "");
}

}  // namespace
