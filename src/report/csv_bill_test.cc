/*
 * Checks the CSV writer byte for byte: most tests build a bill, have csv_of write it to a file,
 * and compare the bytes with a literal. The cases cover the example bill, the empty bill, quoting,
 * UTF-8 names and extreme numbers. The last one hands the writer a stream that refuses writes and
 * looks only at the result.
 */
#include "report/csv_bill.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>

#include "example_bill.h"
#include "report/decimal_text.h"
#include "written_text.h"

namespace {

std::string csv_of(const bill& b) {
  written_text out = write_to_file([&b](std::FILE* f) { return write_csv_bill(f, b); });
  // EXPECT_TRUE rather than ASSERT_TRUE: a failed ASSERT returns without a value, which a function
  // returning a string cannot do.
  EXPECT_TRUE(out.accepted);
  return out.bytes;
}

const std::string header = "quantity,item,unit_cost,total\r\n";

// The plant costs 0 and gets "0,0", while RUG has no price and ends in two empty fields. 16 x
// 119.95 comes out as 1919.2, the cents without their trailing zero.
TEST(CsvBill, TheExampleOffice) {
  EXPECT_EQ(csv_of(office_bill()), header +
                                       "60,Desk,249.5,14970\r\n"
                                       "104,Chair,85,8840\r\n"
                                       "24,LAMP,40,960\r\n"
                                       "16,Bookcase,119.95,1919.2\r\n"
                                       "30,plant,0,0\r\n"
                                       "6,RUG,,\r\n"
                                       "4,MTGTABLE,612,2448\r\n"
                                       "3,Sofa,1150,3450\r\n"
                                       "22,CABINET,189.9,4177.8\r\n"
                                       "5,WhiteBrd,74.5,372.5\r\n"
                                       "2,PRINTER,399,798\r\n"
                                       "9,CoatRack,32.25,290.25\r\n"
                                       "60,CEILTILE,18.4,1104\r\n");
}

TEST(CsvBill, NoLinesGiveTheHeaderAlone) {
  EXPECT_EQ(csv_of(bill{}), header);
}

struct quoting_case {
  const char* name;
  const char* field;
};

TEST(CsvBill, QuotesWhatRfc4180Says) {
  const quoting_case cases[] = {
      {"PLAIN", "PLAIN"},
      {"A,B", "\"A,B\""},
      {"6\" PIPE", "\"6\"\" PIPE\""},
      {"\"", "\"\"\"\""},
      {"\"Q\"", "\"\"\"Q\"\"\""},
      // A control character is never written: no name splits a record.
      {"CR\rX", "CR\xEF\xBF\xBDX"},
      {"LF\nX", "LF\xEF\xBF\xBDX"},
      {"CR\r,LF\n", "\"CR\xEF\xBF\xBD,LF\xEF\xBF\xBD\""},
      {",", "\",\""},
      {" SPACED ", " SPACED "},  // blanks belong to the field
      {"A;B\tC", "A;B\xEF\xBF\xBD" "C"},
      {"=A1+2", "=A1+2"},  // a name, not a formula: the data stays as drawn
  };
  for (const quoting_case& c : cases) {
    bill b;
    b.lines = {priced_line(c.name, 2, 1.5)};
    // Each row is 2 at 1.5, so the tail "1.5,3" stays the same and only the name field varies.
    EXPECT_EQ(csv_of(b), header + "2," + c.field + ",1.5,3\r\n") << c.name;
  }
}

TEST(CsvBill, NamesInUtf8) {
  bill dos;
  // In code page 437, 0x81 is u with diaeresis, 0xB0 the light shade and 0xE1 sharp s. The first
  // name is quoted as well, for its comma and quotes.
  dos.lines = {priced_line("A,\"B\"\x81", 1, 2), unpriced_line("\xB0\xE1", 3)};
  EXPECT_EQ(csv_of(dos), header + "1,\"A,\"\"B\"\"\xC3\xBC\",2,2\r\n3,\xE2\x96\x91\xC3\x9F,,\r\n");
  bill dxf;
  dxf.encoding = name_encoding::utf8;
  dxf.lines = {unpriced_line("\xE6\x9C\xBA\xE6\x9F\x9C", 1), unpriced_line("BAD\xC3", 2)};
  EXPECT_EQ(csv_of(dxf), header + "1,\xE6\x9C\xBA\xE6\x9F\x9C,,\r\n2,BAD\xEF\xBF\xBD,,\r\n");
}

TEST(CsvBill, NumbersAtTheirEdges) {
  bill b;
  // MANY: 2^64 - 1 as a double rounds up to 2^64, and half of that is 2^63, 9223372036854775808.
  // HELD would be twice DBL_MAX and is expected at DBL_MAX; TINY's 0.0000003 rounds to no cents.
  b.lines = {
      priced_line("BIG", 1, 1e300),   priced_line("HELD", 2, DBL_MAX),
      priced_line("TINY", 3, 1e-7),   priced_line("CREDIT", 1, -50),
      priced_line("MINUS0", 4, -0.0), priced_line("MANY", 18446744073709551615u, 0.5),
      priced_line("TENTH", 3, 0.1),
  };
  EXPECT_EQ(csv_of(b), header +
                           "1,BIG,1e+300," + printed_amount(1e300) + "\r\n"
                           "2,HELD,1.7976931348623157e+308," + printed_amount(DBL_MAX) + "\r\n"
                           "3,TINY,1e-07,0\r\n"
                           "1,CREDIT,-50,-50\r\n"
                           "4,MINUS0,0,0\r\n"
                           "18446744073709551615,MANY,0.5,9223372036854775808\r\n"
                           "3,TENTH,0.1,0.3\r\n");
  // The list prints every digit of a large total: so does the CSV.
  EXPECT_EQ(printed_amount(1e300).size(), 301u);
}

// A stream opened for reading refuses every write, at once and on every
// platform.
TEST(CsvBill, ARefusedWriteIsSaid) {
  std::FILE* read_only = std::fopen(TARVELD_SOURCE_DIR "/README.md", "rb");
  ASSERT_NE(read_only, nullptr);
  EXPECT_FALSE(write_csv_bill(read_only, office_bill()));
  std::fclose(read_only);
}

}  // namespace
