// The price list's columns in the data formats, and the starter price lists
// of -O, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_bill.h"
#include "report/csv_bill.h"
#include "report/json_bill.h"
#include "report/starter_list.h"
#include "written_text.h"

namespace {

// Expects the write to have been accepted but returns the bytes either way, so that a refusal and
// wrong text show as separate failures.
std::string written(const std::function<bool(std::FILE*)>& write) {
  written_text out = write_to_file(write);
  EXPECT_TRUE(out.accepted);
  return out.bytes;
}

// A bill whose price list has part numbers and units but no descriptions.
bill detailed_bill() {
  bill b;
  b.title = "PLAN";
  b.encoding = name_encoding::utf8;
  b.lines = {priced_line("Desk", 2, 249.5), unpriced_line("RUG", 6)};
  // The comma in the part number makes the CSV writer quote that field.
  b.lines[0].details = {"D-1, oak", "", "pc"};
  // This line has a description while the bill's description column stays off, so the text must
  // not appear until a test turns the column on.
  b.lines[1].details = {"", "not asked", ""};
  add_up(b);
  b.columns.part_number = true;
  b.columns.unit = true;
  return b;
}

TEST(PriceListColumns, CsvHasTheColumnsTheListHas) {
  bill b = detailed_bill();
  // The rug has no price, so its cost and total are empty rather than 0, and its row still has all
  // six fields: 6, RUG and four empty ones.
  EXPECT_EQ(written([&](std::FILE* f) { return write_csv_bill(f, b); }),
            "quantity,item,part_number,unit,unit_cost,total\r\n"
            "2,Desk,\"D-1, oak\",pc,249.5,499\r\n"
            "6,RUG,,,,\r\n");
  // Turning the third column on brings out the rug's description, which the first write left out;
  // the desk has none and gets an empty field.
  b.columns = detail_columns{true, true, true};
  EXPECT_EQ(written([&](std::FILE* f) { return write_csv_bill(f, b); }),
            "quantity,item,part_number,description,unit,unit_cost,total\r\n"
            "2,Desk,\"D-1, oak\",,pc,249.5,499\r\n"
            "6,RUG,,not asked,,,\r\n");
}

TEST(PriceListColumns, JsonHasTheKeysTheListHasNullWhereEmpty) {
  bill b = detailed_bill();
  // Both items have the same keys: an empty detail or a missing price is null, while the
  // description, whose column is off, has no key at all. The grand total is 2 * 249.5 = 499, and
  // the unpriced rug leaves complete true.
  EXPECT_EQ(written([&](std::FILE* f) { return write_json_bill(f, b); }),
            "{\n"
            "  \"drawing\": \"PLAN\",\n"
            "  \"items\": [\n"
            "    {\n"
            "      \"quantity\": 2,\n"
            "      \"item\": \"Desk\",\n"
            "      \"part_number\": \"D-1, oak\",\n"
            "      \"unit\": \"pc\",\n"
            "      \"unit_cost\": 249.5,\n"
            "      \"total\": 499\n"
            "    },\n"
            "    {\n"
            "      \"quantity\": 6,\n"
            "      \"item\": \"RUG\",\n"
            "      \"part_number\": null,\n"
            "      \"unit\": null,\n"
            "      \"unit_cost\": null,\n"
            "      \"total\": null\n"
            "    }\n"
            "  ],\n"
            "  \"grand_total\": 499,\n"
            "  \"complete\": true,\n"
            "  \"warnings\": []\n"
            "}\n");
}

TEST(StarterList, CsvAndJsonByteForByte) {
  // Legacy names are bytes of the DOS code page: 0x81 is u with diaeresis.
  std::vector<std::string> names = {"Desk", "K\x81" "che", "A,\"B\""};
  // The list holds only a pointer to names, so the vector has to outlive the writes below.
  starter_list list = {"PLAN\x81", name_encoding::dos_code_page, &names};
  // The literals are split before "che" because a hex escape takes in every hex digit after it,
  // and c is one.
  EXPECT_EQ(written([&](std::FILE* f) { return write_csv_starter(f, list); }),
            "item,unit_cost\r\n"
            "Desk,\r\n"
            "K\xC3\xBC" "che,\r\n"
            "\"A,\"\"B\"\"\",\r\n");
  EXPECT_EQ(written([&](std::FILE* f) { return write_json_starter(f, list); }),
            "{\n"
            "  \"drawing\": \"PLAN\xC3\xBC\",\n"
            "  \"items\": [\n"
            "    {\n"
            "      \"item\": \"Desk\"\n"
            "    },\n"
            "    {\n"
            "      \"item\": \"K\xC3\xBC" "che\"\n"
            "    },\n"
            "    {\n"
            "      \"item\": \"A,\\\"B\\\"\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
  std::vector<std::string> none;
  // Only the names change and the title stays: CSV shrinks to its header, and JSON closes the
  // array on the same line.
  list.names = &none;
  EXPECT_EQ(written([&](std::FILE* f) { return write_csv_starter(f, list); }), "item,unit_cost\r\n");
  EXPECT_EQ(written([&](std::FILE* f) { return write_json_starter(f, list); }),
            "{\n  \"drawing\": \"PLAN\xC3\xBC\",\n  \"items\": []\n}\n");
}

}  // namespace
