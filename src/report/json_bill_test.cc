/*
 * Checks the JSON writer in two ways: against exact bytes, where layout and the spelling of
 * numbers matter, and by parsing the output again, where only the values do. json_of writes a bill
 * to a file and returns its bytes, and parsed turns them back into a document. The edge cases are
 * control characters, ill-formed UTF-8, infinities, NaN and a refused write.
 */
#include "report/json_bill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "example_bill.h"
#include "written_text.h"

namespace {

using ordered_json = nlohmann::ordered_json;

std::string json_of(const bill& b) {
  written_text out = write_to_file([&b](std::FILE* f) { return write_json_bill(f, b); });
  EXPECT_TRUE(out.accepted);
  return out.bytes;
}

ordered_json parsed(const std::string& text) {
  // With exceptions off, a text that is not JSON gives a discarded value, which the check below
  // reports together with the text.
  ordered_json document = ordered_json::parse(text, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << text;
  return document;
}

TEST(JsonBill, ASmallBillByteForByte) {
  bill b;
  b.title = "OFFICE \"B\"\x81";
  // 60 x 249.5 is 14970, and RUG, having no price, adds nothing to the grand total.
  b.lines = {priced_line("Desk", 60, 249.5), unpriced_line("RUG", 6)};
  add_up(b);
  b.complete = false;
  b.warnings = {"PLAN.DWG: no cost entry: 'RUG', quantity 6", "tarveld.dat: line 4: \"x\""};
  EXPECT_EQ(json_of(b),
            "{\n"
            "  \"drawing\": \"OFFICE \\\"B\\\"\xC3\xBC\",\n"
            "  \"items\": [\n"
            "    {\n"
            "      \"quantity\": 60,\n"
            "      \"item\": \"Desk\",\n"
            "      \"unit_cost\": 249.5,\n"
            "      \"total\": 14970\n"
            "    },\n"
            "    {\n"
            "      \"quantity\": 6,\n"
            "      \"item\": \"RUG\",\n"
            "      \"unit_cost\": null,\n"
            "      \"total\": null\n"
            "    }\n"
            "  ],\n"
            "  \"grand_total\": 14970,\n"
            "  \"complete\": false,\n"
            "  \"warnings\": [\n"
            "    \"PLAN.DWG: no cost entry: 'RUG', quantity 6\",\n"
            "    \"tarveld.dat: line 4: \\\"x\\\"\"\n"
            "  ]\n"
            "}\n");
}

TEST(JsonBill, WarningsHoldNoControlCharacters) {
  bill b;
  // The NUL is appended as a char: inside the literal it would end the string there, and the text
  // after it would never reach the writer. ESC, NUL and LF each become one U+FFFD.
  b.warnings = {std::string("prices.csv: the price '\x1B[31m1,149") + '\0' + "' of 'two\nlines'"};
  ordered_json document = parsed(json_of(b));
  EXPECT_EQ(document["warnings"][0],
            "prices.csv: the price '\xEF\xBF\xBD[31m1,149\xEF\xBF\xBD' of "
            "'two\xEF\xBF\xBDlines'");
}

TEST(JsonBill, AnEmptyBill) {
  EXPECT_EQ(json_of(bill{}),
            "{\n  \"drawing\": \"\",\n  \"items\": [],\n  \"grand_total\": 0,\n"
            "  \"complete\": true,\n  \"warnings\": []\n}\n");
}

// Where the library's own numbers are the shortest ones too, its dump of the
// document read back is the output itself: the layout, and the escapes of
// quotes and backslashes, are the library's. A control character in a name
// is never written: it is U+FFFD.
TEST(JsonBill, LaidOutAsTheLibraryLaysItOut) {
  bill b;
  b.title = "PLAN \\ 2";
  b.encoding = name_encoding::utf8;
  // The costs and totals here all have fractions: the totals are 0.3, 239.9 and 0.25. A whole cost
  // such as 85 would be dumped as 85.0 after parsing, and the comparison below would fail.
  b.lines = {priced_line("TAB\tLF\nCR\r", 3, 0.1), priced_line("\x01\x1F\x7F\"\\/", 2, 119.95),
             priced_line("\xC3\xA9\xE2\x80\xA8", 1, 0.25), unpriced_line("\b\f", 4)};
  add_up(b);
  std::string text = json_of(b);
  EXPECT_EQ(parsed(text).dump(2) + "\n", text);
  // The literal is split before CR because its C would otherwise be read as one more hex digit of
  // the escape.
  EXPECT_NE(text.find("\"TAB\xEF\xBF\xBDLF\xEF\xBF\xBD" "CR\xEF\xBF\xBD\""), std::string::npos)
      << text;
  EXPECT_NE(text.find("\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\\\"\\\\/\""), std::string::npos)
      << text;
  // 0.1 x 3 is 0.30000000000000004 as a double: the total is what the list prints.
  EXPECT_NE(text.find("\"total\": 0.3\n"), std::string::npos) << text;
}

TEST(JsonBill, ReadsBackAsTheBill) {
  bill b = office_bill();
  ordered_json document = parsed(json_of(b));
  ASSERT_EQ(document["items"].size(), b.lines.size());
  for (std::size_t i = 0; i < b.lines.size(); i++) {
    const ordered_json& item = document["items"][i];
    const bill_line& line = b.lines[i];
    EXPECT_EQ(item["item"], std::string(line.name));
    EXPECT_EQ(item["quantity"].get<std::uint64_t>(), line.quantity);
    if (line.priced) {
      EXPECT_EQ(item["unit_cost"].get<double>(), line.unit_cost) << line.name;
      // The document holds the total to the cent, so the line's double is rounded to the cent
      // before comparing. The unit cost needs no rounding, as its text reads back as the same
      // double.
      EXPECT_EQ(item["total"].get<double>(), std::round(line.line_total * 100) / 100) << line.name;
    } else {
      EXPECT_TRUE(item["unit_cost"].is_null() && item["total"].is_null()) << line.name;
    }
  }
  EXPECT_EQ(document["drawing"], "OFFICE-2");
  EXPECT_EQ(document["grand_total"].get<double>(), 39329.75);
  EXPECT_EQ(document["complete"], true);
}

// No bill holds an infinity or a NaN; were one to, the document stays JSON.
TEST(JsonBill, NumbersAtTheirEdges) {
  const double inf = std::numeric_limits<double>::infinity();
  bill b;
  // The largest quantity must stay an integer, since a double would turn it into 2^64; times 1e-7
  // it is about 1844674407370.955, printed with .96. INF and NAN are filled in field by field, so
  // that cost and total are exactly the values given.
  b.lines = {priced_line("MANY", std::numeric_limits<std::uint64_t>::max(), 1e-7),
             {"INF", 1, true, inf, -inf},
             {"NAN", 1, true, std::numeric_limits<double>::quiet_NaN(), 0},
             priced_line("MINUS0", 2, -0.0)};
  b.grand_total = 1e22;
  std::string text = json_of(b);
  ordered_json document = parsed(text);
  EXPECT_EQ(document["items"][0]["quantity"].get<std::uint64_t>(),
            std::numeric_limits<std::uint64_t>::max());
  for (const char* expected :
       {"\"quantity\": 18446744073709551615,", "\"unit_cost\": 1e-07,",
        "\"total\": 1844674407370.96\n", "\"unit_cost\": 1.7976931348623157e+308,",
        "\"total\": -179769313486231570814527423731704356798070567525844996598917476803157260"
        "78002853876058955863276687817154045895351438246423432132688946418276846754670353751698"
        "60499105765512820762454900903893289440758685084551339423045832369032229481658085593321"
        "23348274797826204144723168738177180919299881250404026184124858368\n",
        "\"grand_total\": 10000000000000000000000,"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  }
  // NAN's costs and MINUS0's.
  const std::string zeros = "\"unit_cost\": 0,\n      \"total\": 0\n";
  // Two items share this text, so it must be found twice; the second search starts one past the
  // first match.
  std::size_t first = text.find(zeros);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(zeros, first + 1), std::string::npos) << text;
}

TEST(JsonBill, IllFormedNamesStillMakeJson) {
  bill b;
  b.encoding = name_encoding::utf8;
  // ED A0 80 is a surrogate in UTF-8 form, which is ill-formed: each of its three bytes gives a
  // U+FFFD of its own. In the item's name, the lead byte C3 has nothing after it and gives one.
  b.title = "\xED\xA0\x80";
  b.lines = {unpriced_line("BAD\xC3", 1)};
  ordered_json document = parsed(json_of(b));
  EXPECT_EQ(document["drawing"], "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(document["items"][0]["item"], "BAD\xEF\xBF\xBD");
}

TEST(JsonBill, ARefusedWriteIsSaid) {
  std::FILE* read_only = std::fopen(TARVELD_SOURCE_DIR "/README.md", "rb");
  ASSERT_NE(read_only, nullptr);
  EXPECT_FALSE(write_json_bill(read_only, office_bill()));
  std::fclose(read_only);
}

}  // namespace
