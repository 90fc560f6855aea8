#include "costs/price_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"

namespace {

class PriceList : public ::testing::Test {
 protected:
  fake_host fake;
  void SetUp() override {
    console.host = fake.services();
    console.out = out.file();
  }
  // Loads text as prices.csv; the reading must be outcome.
  void load(const std::string& text,
            price_list_outcome outcome = price_list_outcome::loaded) {
    list = price_list();
    fake.files["prices.csv"] = text;
    reading = load_price_list(&console, &list, "prices.csv");
    EXPECT_EQ(reading.outcome, outcome) << reading.refusal;
    EXPECT_EQ(fake.open_handles, 0);
  }
  // The unit cost of name, -1 when it is not priced, -2 when no row has it.
  double cost_of(const std::string& name) {
    double unit = 0;
    if (list.find(name, &unit)) return unit;
    return list.item(name) != nullptr ? -1 : -2;
  }
  std::string part_of(const std::string& name) {
    const price_item* item = list.item(name);
    return item != nullptr ? item->part_number : "(none)";
  }
  output_capture out;
  operator_console console;
  price_list list;
  price_list_reading reading;
};

TEST(PriceListName, EndsInCsvInAnyCase) {
  EXPECT_TRUE(is_price_list_name("prices.csv"));
  EXPECT_TRUE(is_price_list_name("dir/PRICES.CsV"));
  EXPECT_TRUE(is_price_list_name(".csv"));
  EXPECT_FALSE(is_price_list_name("prices.csv.dat"));
  EXPECT_FALSE(is_price_list_name("csv"));
  EXPECT_FALSE(is_price_list_name("prices_csv"));
  EXPECT_FALSE(is_price_list_name("tarveld.dat"));
}

TEST_F(PriceList, QuotedFieldsHoldSeparatorsQuotesAndLineEnds) {
  load("\xEF\xBB\xBFItem,Unit Cost,Description\r\n"
       "\"Desk, oak\",249.50,\"a \"\"big\"\" one\"\r\n"
       "Lamp,\"1,149.99\",\"two\r\nlines\"\r\n"
       "  chair  ,85,\n"
       "\"DESK, OAK\",1,the first row of an item counts\r\n"
       "\"Desk, oak\",1,\n"
       "Last,7");
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(cost_of("Desk, oak"), 249.5);
  EXPECT_EQ(cost_of("DESK, OAK"), 249.5) << "a to z folded";
  EXPECT_EQ(list.item("desk, oak")->description, "a \"big\" one");
  EXPECT_EQ(cost_of("Lamp"), 1149.99);
  EXPECT_EQ(list.item("Lamp")->description, "two\r\nlines");
  EXPECT_EQ(cost_of("chair"), 85) << "blanks around a name dropped";
  EXPECT_EQ(cost_of(" chair"), -2);
  EXPECT_EQ(cost_of("Last"), 7) << "a last row without a line end";
  detail_columns columns = list.columns();
  EXPECT_FALSE(columns.part_number);
  EXPECT_TRUE(columns.description);
  EXPECT_FALSE(columns.unit);
  EXPECT_TRUE(reading.warnings.empty());
  EXPECT_FALSE(reading.windows_1252);
  EXPECT_FALSE(reading.read_failed);
  EXPECT_EQ(out.take(), "") << "nothing on standard output";
}

TEST_F(PriceList, SeparatorToldFromTheHeader) {
  // A semicolon list of a decimal-comma locale, a tab list, and a header
  // whose quoted names hold the other separators.
  load("name;price;part no;unit\n"
       "Stuhl;329,50;P-1;Stk\n"
       "Tisch;1.149,99;P-2;Stk\n"
       "Lampe;1,149;;\n");
  EXPECT_EQ(cost_of("Stuhl"), 329.5);
  EXPECT_EQ(cost_of("Tisch"), 1149.99);
  EXPECT_EQ(cost_of("Lampe"), 1.149);
  EXPECT_EQ(part_of("Tisch"), "P-2");
  EXPECT_EQ(list.item("Tisch")->unit, "Stk");
  EXPECT_TRUE(list.columns().part_number);
  EXPECT_TRUE(list.columns().unit);
  load("block\tcost\tsku\nDESK\t12.5\tS,1\n");
  EXPECT_EQ(cost_of("desk"), 12.5);
  EXPECT_EQ(part_of("desk"), "S,1");
  load("\"item\";\"price\";\"x,y,z\"\nA;1,5;\n");
  EXPECT_EQ(cost_of("A"), 1.5);
  load("\"a,b\",\"c,d\";object;Unit_Price\nignored;A,x;2,5\n");
  EXPECT_EQ(cost_of("A,x"), 2.5);
}

TEST_F(PriceList, HeaderNamesAndTheirOrder) {
  // The first of the names that the header has counts, wherever it stands;
  // other columns are ignored.
  load("cost,name,item,price,Part_Number,part\nX,DESK,Desk,5,P-1,Q-1\n");
  EXPECT_EQ(cost_of("Desk"), 5);
  EXPECT_EQ(cost_of("DESK"), 5) << "item before name, price before cost";
  EXPECT_EQ(part_of("desk"), "P-1");
  // TARVELD's own bill, saved back with prices filled in.
  load("quantity,item,unit_cost,total\r\n60,Desk,249.5,14970\r\n30,plant,,\r\n");
  EXPECT_EQ(cost_of("Desk"), 249.5);
  EXPECT_EQ(cost_of("plant"), -1) << "an empty price leaves the item unpriced";
  EXPECT_TRUE(reading.warnings.empty());
  // Blank rows and rows of empty cells, before the header and after it.
  load("\n,,\r\n ITEM , PRICE \n\n,,\nDESK,3\n");
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(cost_of("DESK"), 3);
}

TEST_F(PriceList, UnreadablePricesSayLineAndColumn) {
  load("part,item,price\n"
       "P1,DESK,\"1,149\"\n"
       "P2,\"two\nlines\",abc\n"
       "P3,LAMP,12.3.4\n"
       "P4,DESK,5\n"
       "P5,SOFA,$1,150.00\n");
  EXPECT_EQ(cost_of("DESK"), -1) << "the first row counts, unpriced";
  EXPECT_EQ(cost_of("LAMP"), -1);
  EXPECT_EQ(cost_of("SOFA"), 1) << "an unquoted comma splits the price";
  EXPECT_EQ(part_of("DESK"), "P1") << "an unpriced item keeps its details";
  std::vector<std::string> expected = {
      "prices.csv: line 2, column 3: the price '1,149' of 'DESK' cannot be read without "
      "guessing; not priced",
      "prices.csv: line 4, column 3: the price 'abc' of 'two\nlines' cannot be read without "
      "guessing; not priced",
      "prices.csv: line 5, column 3: the price '12.3.4' of 'LAMP' cannot be read without "
      "guessing; not priced",
  };
  EXPECT_EQ(reading.warnings, expected);
}

// A spreadsheet writes a price column in one locale, whatever separator it
// was asked for: a cell that shows the decimal mark tells how the column's
// "1,149" is meant.
TEST_F(PriceList, TheColumnTellsWhatItsSeparatorsMean) {
  // A ';' list of an English locale, and a ',' list of a German one.
  load("item;price\nA;1,149\nB;1,149.99\nC;1.149\n");
  EXPECT_EQ(cost_of("A"), 1149);
  EXPECT_EQ(cost_of("C"), 1.149);
  load("item,price\nA,\"1.149\"\nB,\"1.149,99\"\nC,\"1,149\"\n");
  EXPECT_EQ(cost_of("A"), 1149);
  EXPECT_EQ(cost_of("C"), 1.149);
  // A German ';' list shows its decimal comma: its points group.
  load("item;price\nA;1,149\nB;329,50\nC;1.149\n");
  EXPECT_EQ(cost_of("A"), 1.149);
  EXPECT_EQ(cost_of("C"), 1149);
  EXPECT_TRUE(reading.warnings.empty());
  // So does a cell of Windows-1252, read once the file's text is known.
  load("item;price\nA;1.149\nB;\x80 12,80\n");
  EXPECT_EQ(cost_of("A"), 1149);
  // A column that shows both marks tells nothing: "1,149" is not guessed.
  load("item;price\nA;1,149\nB;1,149.99\nC;1.149,99\n");
  EXPECT_EQ(cost_of("A"), -1);
  EXPECT_EQ(reading.warnings,
            std::vector<std::string>{"prices.csv: line 2, column 2: the price '1,149' of 'A' "
                                     "cannot be read without guessing; not priced"});
}

TEST_F(PriceList, APriceBeyondANumbersRangeIsSaid) {
  load("item,price\nA,1E400\nB,-1e400\nC,1e-400\nD,1.7976931348623157e308\n");
  EXPECT_EQ(cost_of("A"), -1);
  EXPECT_EQ(cost_of("B"), -1);
  EXPECT_EQ(cost_of("C"), 0) << "too small for a cent: 0";
  EXPECT_EQ(cost_of("D"), 1.7976931348623157e308);
  std::vector<std::string> expected = {
      "prices.csv: line 2, column 2: the price '1E400' of 'A' is too large a number; not priced",
      "prices.csv: line 3, column 2: the price '-1e400' of 'B' is too large a number; not "
      "priced",
  };
  EXPECT_EQ(reading.warnings, expected);
}

TEST_F(PriceList, Windows1252WhenNotUtf8) {
  load("item;price;description\nK\xFC" "chenzeile;\x80 12,80;gro\xDF\n");
  EXPECT_TRUE(reading.windows_1252);
  EXPECT_EQ(cost_of("K\xC3\xBC" "chenzeile"), 12.8);
  EXPECT_EQ(list.item("K\xC3\xBC" "chenzeile")->description, "gro\xC3\x9F");
  // A valid UTF-8 file is read as it is.
  load("item;price\nK\xC3\xBC" "chenzeile;\xE2\x82\xAC 12,80\n\xE6\xA4\x85\xE5\xAD\x90;3\n");
  EXPECT_FALSE(reading.windows_1252);
  EXPECT_EQ(cost_of("K\xC3\xBC" "chenzeile"), 12.8);
  EXPECT_EQ(cost_of("\xE6\xA4\x85\xE5\xAD\x90"), 3);
  // One bad byte anywhere, in a column no one reads, makes it all 1252.
  load("item;price;note\nK\xC3\xBC;1;\xFF\n");
  EXPECT_TRUE(reading.windows_1252);
  EXPECT_EQ(cost_of("K\xC3\x83\xC2\xBC"), 1);
}

// UTF-16 as its units in the byte order asked for, after the byte-order mark.
std::string utf16(const std::u16string& text, bool little_endian) {
  std::string bytes;
  for (char16_t unit : u"\uFEFF" + text) {
    char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += little_endian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST_F(PriceList, Utf16WithAByteOrderMarkIsReadAsItsText) {
  const std::u16string text =
      u"Item\tPrice\tDescription\r\n"
      u"K\u00FCche\t\u20AC 12,80\t\"two\r\nlines\"\r\n"
      u"Desk\t1.149,99\temoji \U0001F600\r\n"
      u"Lamp\t3\thalf \xD83D a pair\r\n";
  for (bool little_endian : {true, false}) {
    // Reads of one and of three bytes cut the units and the pairs apart.
    for (unsigned long transfer : {0ul, 1ul, 3ul}) {
      fake.max_transfer = transfer;
      load(utf16(text, little_endian));
      EXPECT_FALSE(reading.windows_1252);
      EXPECT_EQ(cost_of("K\xC3\xBC" "che"), 12.8) << transfer;
      EXPECT_EQ(cost_of("DESK"), 1149.99) << transfer;
      EXPECT_EQ(list.item("K\xC3\xBC" "che")->description, "two\r\nlines");
      EXPECT_EQ(list.item("Desk")->description, "emoji \xF0\x9F\x98\x80");
      EXPECT_EQ(list.item("Lamp")->description, "half \xEF\xBF\xBD a pair")
          << "an unpaired surrogate is no character";
    }
  }
  fake.max_transfer = 0;
  // A file that ends in half a unit ends in no character.
  load(utf16(u"item,price\nA,1\nB,2", true) + "\x33");
  EXPECT_EQ(cost_of("A"), 1);
  EXPECT_EQ(cost_of("B"), -1) << "the price '2\xEF\xBF\xBD' is not read";
  // Without the mark, the bytes are read as they are.
  load(std::string("item,price\nA,1\n\xFF\xFE,2\n"));
  EXPECT_TRUE(reading.windows_1252);
  EXPECT_EQ(cost_of("\xC3\xBF\xC3\xBE"), 2);
}

TEST_F(PriceList, Refusals) {
  struct refusal_case {
    const char* text;
    const char* refusal;
  };
  const refusal_case cases[] = {
      {"a,b,c\n1,2,3\n", "prices.csv: no item column (found: a, b, c)"},
      {"Item;Amount\nX;1\n", "prices.csv: no price column (found: Item, Amount)"},
      {"quantity,item,total\n", "prices.csv: no price column (found: quantity, item, total)"},
      {"\xEF\xBB\xBF\n", "prices.csv: no header row"},
      {"", "prices.csv: no header row"},
      {"Artikel;Pr\xE4is\n", "prices.csv: no item column (found: Artikel, Pr\xC3\xA4is)"},
      {"item,price\nA,1\n\"B,2\nC,3\n", "prices.csv: line 3: a quoted field that never ends"},
      {"\"item,price\n", "prices.csv: line 1: a quoted field that never ends"},
  };
  for (const refusal_case& c : cases) {
    load(c.text, price_list_outcome::refused);
    EXPECT_EQ(reading.refusal, c.refusal);
    EXPECT_EQ(list.size(), 0u) << "a refused list prices nothing: " << c.text;
  }
  std::string long_row = "item,price\nA,1\n" + std::string(price_list_row_max, 'x') + ",1\n";
  load(long_row, price_list_outcome::refused);
  EXPECT_EQ(reading.refusal, "prices.csv: line 3: a row longer than 65536 bytes");
  load("item,price\n" + std::string(price_list_row_max - 2, 'x') + ",1\n");
  EXPECT_EQ(list.size(), 1u) << "a row of the longest length is read";
  // A header's control bytes are not quoted as they are: a NUL would end
  // the message, an escape would steer the terminal.
  load(std::string("a\x1B[31mX,b\0c,d\x7F\n", 15), price_list_outcome::refused);
  EXPECT_EQ(reading.refusal,
            "prices.csv: no item column (found: a\xEF\xBF\xBD[31mX, b\xEF\xBF\xBD" "c, "
            "d\xEF\xBF\xBD)");
  load("x", price_list_outcome::refused);
  EXPECT_EQ(reading.refusal, "prices.csv: no item column (found: x)");
  EXPECT_EQ(out.take(), "");
}

TEST_F(PriceList, HasNoCapOnRowsAndReadsAPipe) {
  std::string text = "item,price\r\n";
  for (int i = 0; i < 5000; i++) text += "ITEM" + std::to_string(i) + "," + std::to_string(i) + "\r\n";
  for (unsigned long transfer : {0ul, 1ul, 7ul}) {
    fake.max_transfer = transfer;
    load(text);
    EXPECT_EQ(list.size(), 5000u) << transfer;
    EXPECT_EQ(cost_of("item4999"), 4999) << transfer;
  }
}

TEST_F(PriceList, ReadFailureEndsAtTheLastWholeRow) {
  std::string text = "item,price\nDESK,12\nLAMP,1299\nSOFA,3\n";
  fake.max_transfer = 1;
  fake.files["prices.csv"] = text;
  // The read of the second digit of LAMP's price fails.
  std::size_t at = text.find("1299") + 1;
  fake.faults.push_back({"prices.csv", at, at + 1, -1, 5});
  reading = load_price_list(&console, &list, "prices.csv");
  EXPECT_EQ(reading.outcome, price_list_outcome::loaded);
  EXPECT_TRUE(reading.read_failed);
  EXPECT_EQ(reading.lines_read, 2u);
  EXPECT_EQ(cost_of("DESK"), 12);
  EXPECT_EQ(cost_of("LAMP"), -2) << "a cut row is no row: 1 is not its price";
  EXPECT_EQ(fake.open_handles, 0);
}

TEST_F(PriceList, CannotBeOpened) {
  fake.keys = "N";
  reading = load_price_list(&console, &list, "prices.csv");
  EXPECT_EQ(reading.outcome, price_list_outcome::not_opened);
  EXPECT_EQ(out.take(),
            "\n\r\n\r\nprices.csv: No such file or directory\ntry again [Y/N]?\n\n\r\n");
}

}  // namespace
