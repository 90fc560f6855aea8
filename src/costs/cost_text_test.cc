#include "costs/cost_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "costs/cost_table.h"
#include "costs/named_costs.h"
#include "fake_host.h"
#include "platform/codepage.h"

namespace {

struct plain_case {
  const char* line;
  bool plain;
};

TEST(PlainCostText, Table) {
  const plain_case cases[] = {
      {"12.50", true},
      {"12.50 each", true},
      {"12.50\teach", true},
      {"12.50   ", true},
      {"-3", true},
      {"+.5", true},
      {"2.5E2", true},
      {"0", true},  // what -O writes
      {"12.50 (list price)", true},
      {"12.50 Eur", true},  // a comment: codes are written in capitals
      {"12.50 EACH", true},
      {"12.50 EURO", true},
      {"12.50 - 15% off", true},
      {"$189.00", false},
      {"\xE2\x82\xAC" "12.80", false},
      {"EUR 12.80", false},
      {"12.80 EUR", false},
      {"12.80EUR", false},
      {"12.80 CHF net", false},
      {"12.80 $", false},
      {"12.80 \xE2\x82\xAC", false},  // the euro sign in UTF-8
      {"12.80 \x80", false},          // in Windows-1252
      {"12.80 \xA3", false},          // the pound sign in Latin-1
      {"12.80 \x9C", false},          // in code page 437
      {"12.80 \xC2\xA3", false},      // in UTF-8
      {"12.80 \xEF\xBF\xA5", false},  // the fullwidth yen
      {"12.80 \xC3\xA9t\xC3\xA9", true},
      {"1,149.99", false},
      {"1.149,99", false},
      {"329,50", false},
      {"1 149.99", false},
      {"1\xC2\xA0" "149,99", false},  // a no-break space between the thousands
      {"1'149.99", false},
      {"12.3.4", false},
      {"10k", false},
      {"0x10", false},
      {"n/a", false},
      {"each 12.50", false},
      {"", false},
      {"-", false},
      {"1E400", false},
  };
  for (const plain_case& c : cases) {
    bool out_of_range = false;
    cost_value(c.line, &out_of_range);
    EXPECT_EQ(plain_cost_text(c.line, out_of_range), c.plain) << c.line;
  }
}

class CostNotes : public ::testing::Test {
 protected:
  fake_host fake;
  void SetUp() override {
    console.host = fake.services();
    console.out = out.file();
  }
  output_capture out;
  operator_console console;
};

// Line numbers count the file's own lines: blank lines, CR LF ends and a
// long line whose rest is read as the next line all keep them right.
TEST_F(CostNotes, LegacyRulesNoteEachEntryThatIsNotPlain) {
  std::string long_name = "LONGNAME" + std::string(77, 'x') + "tail";
  fake.files["c.dat"] = "DESK\r\n249.50 each\r\n\r\nCHAIR\r\n$85\r\n\n\nLAMP\n1,149.99\n" +
                        long_name + "\nPUMP\n1E400\nLAST\n";
  cost_table_t table = {};
  std::vector<cost_note> notes;
  ASSERT_EQ(load_cost_file(&console, &table, "c.dat", &notes), 1);
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_EQ(notes[0].line, 5u);
  EXPECT_EQ(notes[0].text, "$85");
  EXPECT_EQ(notes[0].value, 0);
  EXPECT_EQ(notes[1].line, 9u);
  EXPECT_EQ(notes[1].text, "1,149.99");
  EXPECT_EQ(notes[1].value, 1);
  EXPECT_EQ(notes[2].line, 10u) << "the rest of line 10 is its cost line";
  EXPECT_EQ(notes[2].text, "tail");
  EXPECT_EQ(notes[3].line, 12u);
  EXPECT_EQ(notes[3].text, "1E400");
  EXPECT_EQ(notes[3].value, DBL_MAX);
  EXPECT_FALSE(notes[3].missing);
  EXPECT_EQ(notes[4].line, 13u);
  EXPECT_EQ(notes[4].text, "LAST");
  EXPECT_TRUE(notes[4].missing);
  EXPECT_EQ(table.cost_count, 6);
}

TEST_F(CostNotes, ALastNameWithoutItsCostIsNoted) {
  fake.files["c.dat"] = "DESK\n12\nCHAIR \n\n";
  cost_table_t table = {};
  std::vector<cost_note> notes;
  ASSERT_EQ(load_cost_file(&console, &table, "c.dat", &notes), 1);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].missing);
  EXPECT_EQ(notes[0].line, 3u);
  EXPECT_EQ(notes[0].text, "CHAIR ");
  EXPECT_EQ(notes[0].value, 0);
}

class WholeLineCosts : public CostNotes {
 protected:
  named_cost_reading load(const std::string& text) {
    costs = named_costs();
    fake.files["c.dat"] = text;
    named_cost_reading reading;
    EXPECT_EQ(load_named_cost_file(&console, &costs, "c.dat", &reading), 1);
    return reading;
  }
  double cost_of(const std::string& name) {
    double unit = 0;
    return costs.find(name, &unit) ? unit : -1;
  }
  named_costs costs;
};

TEST_F(WholeLineCosts, NotesAndLinesAsTheLegacyRulesHaveThem) {
  named_cost_reading r = load("\xEF\xBB\xBFK\xC3\xBC" "che\n329,50\n\nTisch\n12.80 EUR\nStuhl\n");
  EXPECT_FALSE(r.windows_1252);
  ASSERT_EQ(r.notes.size(), 3u);
  EXPECT_EQ(r.notes[0].line, 2u);
  EXPECT_EQ(r.notes[0].value, 329);
  EXPECT_EQ(r.notes[1].line, 5u);
  EXPECT_EQ(r.notes[1].value, 12.8);
  EXPECT_EQ(r.notes[2].line, 6u);
  EXPECT_TRUE(r.notes[2].missing);
  EXPECT_EQ(r.notes[2].text, "Stuhl");
}

// One byte that is not UTF-8 anywhere in the file (here the pound sign of a
// cost line) makes the whole file Windows-1252: names read before it too.
TEST_F(WholeLineCosts, NotUtf8IsWindows1252) {
  named_cost_reading r = load("K\xFC" "chenzeile\n3899.74\n\x84Zitat\x93\n1\nTisch\n12 \xA3\n");
  EXPECT_TRUE(r.windows_1252);
  EXPECT_EQ(cost_of("K\xC3\xBC" "chenzeile"), 3899.74);
  EXPECT_EQ(cost_of("k\xC3\xBC" "chenzeile"), 3899.74) << "a to z still fold";
  EXPECT_EQ(cost_of("K\xFC" "chenzeile"), -1);
  EXPECT_EQ(cost_of("\xE2\x80\x9EZitat\xE2\x80\x9C"), 1);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0].text, "12 \xC2\xA3") << "in UTF-8, as the names";
  r = load("Stuhl \xC3\xA4\n5\n");
  EXPECT_FALSE(r.windows_1252);
  EXPECT_EQ(cost_of("Stuhl \xC3\xA4"), 5);
}

// 0x81 and 0x8D are not in Windows-1252: where the platform makes both
// U+FFFD (iconv), the first entry of the one name they make counts; where it
// keeps them apart (Windows maps them to U+0081 and U+008D), both stand.
TEST_F(WholeLineCosts, NamesThatBecomeOneKeepTheFirst) {
  std::string a81, a8d;
  const unsigned char b81[] = {'A', 0x81}, b8d[] = {'A', 0x8D};
  ASSERT_TRUE(append_code_page_text(code_page_western, b81, 2, &a81));
  ASSERT_TRUE(append_code_page_text(code_page_western, b8d, 2, &a8d));
  std::string text;
  for (int i = 0; i < 50; i++) text += "N" + std::to_string(i) + "\n" + std::to_string(i) + "\n";
  for (bool eighty_one_first : {true, false}) {
    load(eighty_one_first ? "A\x81\n1\n" + text + "A\x8D\n2\n"
                          : "A\x8D\n2\n" + text + "A\x81\n1\n");
    if (a81 == a8d) {
      EXPECT_EQ(cost_of(a81), eighty_one_first ? 1 : 2);
    } else {
      EXPECT_EQ(cost_of(a81), 1);
      EXPECT_EQ(cost_of(a8d), 2);
    }
    EXPECT_EQ(cost_of("N49"), 49);
  }
}

}  // namespace
