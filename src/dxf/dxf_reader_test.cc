/*
 * Reads small DXF files built in memory and checks what dxf_reader hands over, in the ASCII and
 * both binary forms. Most tests go through read_all, which turns each group and the way the read
 * ended into strings, so that two reads compare as two lists. The main idea is that where the
 * source cuts its blocks must not show: a read in one piece is the reference, and reads of the
 * same bytes in other cuts must equal it. Other tests pin exact positions, values and failure
 * texts, since a mistake common to all cuts would pass the comparison. The filters of wanted codes
 * drive the reader's ways of stepping over groups, and their results are compared with a full read
 * or with fixed counts.
 */
#include "dxf/dxf_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dxf_files.h"

namespace {

// A filter that wants each code: the table answers for codes below dxf_code_limit and others for
// the rest. Tests that want less start from this and clear entries, so both parts must be set
// here.
dxf_wanted_codes every_code() {
  dxf_wanted_codes w;
  std::memset(w.wanted, 1, sizeof w.wanted);
  w.others = 1;
  return w;
}

// What a read hands over, group by group, then how it ended.
std::vector<std::string> read_all(const std::string& file, std::vector<std::size_t> sizes,
                                  const dxf_wanted_codes& wanted = every_code()) {
  // The sizes say where the source ends its blocks: an empty list gives the file uncut, {1} gives
  // single bytes, and {cut, file.size()} gives two blocks that meet at cut.
  dxf_memory_source source(file, std::move(sizes));
  dxf_reader reader(&source, &wanted);
  std::vector<std::string> seen;
  dxf_group g;
  for (;;) {
    dxf_read r = reader.next(&g);
    if (r != dxf_read::group) {
      seen.push_back(dxf_read_end_text(reader, r));
      // Once ended, the reader stays ended without asking the source again.
      EXPECT_EQ(reader.next(&g), r);
      EXPECT_LE(source.calls_after_end(), 1);
      return seen;
    }
    // The position is a line number counted from 1 in ASCII files and a byte offset in binary
    // ones, so the same group reads "0@1" in one form and "0@22" in the other.
    std::string s = std::to_string(g.code) + "@" + std::to_string(g.where);
    if (g.held) {
      // Appended in place: a held value may be 64 KiB, and the split tests
      // read the file thousands of times.
      s.reserve(s.size() + g.size + 3);
      s += " '";
      s.append(reinterpret_cast<const char*>(g.text), g.size);
      s += "'";
    }
    // A value past dxf_max_held_value has no text to show, only this mark. A group with neither
    // text, mark nor integer, such as a binary real, comes out as its code and position alone.
    if (g.too_long) s += " too long";
    if (g.has_integer) s += " = " + std::to_string(g.integer);
    seen.push_back(s);
  }
}

// Every way of cutting the file into two blocks (or, for a long file, every
// way near its start and end), and runs of small blocks.
void expect_same_at_every_split(const std::string& file, const dxf_wanted_codes& wanted) {
  // The uncut read is made with the same filter as the others, so this checks only that the cuts
  // agree with each other. That the values are right is left to the tests with fixed expectations.
  std::vector<std::string> whole = read_all(file, {}, wanted);
  for (std::size_t cut = 1; cut < file.size(); cut++) {
    // With the loop's own increment, the middle of a long file is tried at steps of 998: after
    // 3000 comes 3998, then 4996. The last jump starts before size - 3000 and adds 997, so it
    // lands at size - 2004 at most; it cannot pass the end, and the last two thousand or so cuts
    // are tried one by one.
    if (file.size() > 20000 && cut > 3000 && cut < file.size() - 3000) cut += 997;
    ASSERT_EQ(read_all(file, {cut, file.size()}, wanted), whole) << "cut at " << cut;
  }
  // Blocks this small never offer next_ascii the 72 bytes of its window_need, so ASCII groups go
  // through next_ascii_slow here, with codes, values and line ends split between blocks.
  for (std::size_t size = 1; size <= 9; size++) {
    ASSERT_EQ(read_all(file, {size}, wanted), whole) << "blocks of " << size;
  }
  // Blocks of 200 and 129 bytes have room for a window of line ends while 1, 3 and 64 do not, so
  // one ASCII read changes between the fast and the slow path and must carry its line count and
  // position across.
  ASSERT_EQ(read_all(file, {1, 200, 3, 64, 129}, wanted), whole);
}

// Longer than dxf_max_held_value, so that the reader must report it as too long instead of handing
// it over.
const std::string long_value(70000, 'x');

// Groups of every value type; with long values, values past what is held,
// and past a block of any size that the tests cut.
dxf_groups sample_groups(bool long_values = true) {
  // The tests below count on this layout: 3 groups, then 12 entities of 15 groups, then 5 groups
  // with the long values or 3 without. Adding or moving a group shifts their indices, line numbers
  // and byte offsets.
  dxf_groups g = {{0, "SECTION"}, {2, "ENTITIES"}, {999, "a comment"}};
  for (int i = 0; i < 12; i++) {
    g = g + dxf_groups{{0, "INSERT"},
                       {8, "LAYER" + std::to_string(i)},
                       {2, "B" + std::to_string(i)},
                       {10, "12.5"},
                       {20, "-3.25"},
                       {30, "0.0"},
                       {70, std::to_string(i + 1)},
                       {71, "2"},
                       {290, "1"},
                       {90, "-70000"},
                       {160, "9000000000"},
                       {310, "DEADBEEF"},
                       {1071, "123456"},
                       {1000, ""},
                       {1004, "00FF"}};
  }
  // The two sides of the limit: the first value is over it and is not held, the second is exactly
  // as long as allowed and must come back whole.
  if (long_values) {
    g = g + dxf_groups{{1, long_value}, {3, long_value.substr(0, dxf_max_held_value)}};
  }
  return g + dxf_groups{{300, std::string(600, 'y')}, {0, "ENDSEC"}, {0, "EOF"}};
}

// One case a form and a length of values, so that a parallel run spreads
// the cuts over its cores.
struct split_case {
  const char* name;
  dxf_test_form form;
  bool long_values;
};

class dxf_reader_splits : public ::testing::TestWithParam<split_case> {};

TEST_P(dxf_reader_splits, ReadsAlikeWhereverTheBlocksEnd) {
  dxf_wanted_codes all = every_code();
  dxf_wanted_codes some = every_code();
  // Taking out codes in the middle of each entity makes the reader alternate between stepping over
  // groups and handing them over, so a cut can fall in a group of either kind or between the two.
  for (unsigned code : {8u, 10u, 20u, 30u, 290u, 90u, 1000u}) some.wanted[code] = 0;
  std::string file = dxf_file(sample_groups(GetParam().long_values), GetParam().form);
  expect_same_at_every_split(file, all);
  expect_same_at_every_split(file, some);
}

// The function at the end names each instance after its case. GoogleTest needs these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, dxf_reader_splits,
    ::testing::Values(split_case{"ascii", dxf_test_form::ascii, false},
                      split_case{"ascii_long", dxf_test_form::ascii, true},
                      split_case{"ascii_crlf", dxf_test_form::ascii_crlf, false},
                      split_case{"ascii_crlf_long", dxf_test_form::ascii_crlf, true},
                      split_case{"binary_r12", dxf_test_form::binary_r12, false},
                      split_case{"binary_r12_long", dxf_test_form::binary_r12, true},
                      split_case{"binary", dxf_test_form::binary, false},
                      split_case{"binary_long", dxf_test_form::binary, true}),
    [](const ::testing::TestParamInfo<split_case>& param) { return std::string(param.param.name); });

TEST(dxf_reader, HandsOverCodesPositionsAndValues) {
  std::string ascii = dxf_file(sample_groups(), dxf_test_form::ascii);
  std::vector<std::string> seen = read_all(ascii, {});
  EXPECT_EQ(seen[0], "0@1 'SECTION'");
  EXPECT_EQ(seen[2], "999@5 'a comment'");
  EXPECT_EQ(seen[3], "0@7 'INSERT'");
  EXPECT_EQ(seen[7], "20@15 '-3.25'");
  // The groups before the entities, the entities, the groups after them, and one more entry for
  // how the read ended.
  EXPECT_EQ(seen.size(), 3 + 12 * 15 + 5 + 1u);
  EXPECT_EQ(seen[3 + 12 * 15], "1@" + std::to_string(7 + 2 * 12 * 15) + " too long");
  EXPECT_EQ(seen[3 + 12 * 15 + 1], "3@" + std::to_string(9 + 2 * 12 * 15) + " '" +
                                       long_value.substr(0, dxf_max_held_value) + "'");
  // The end is given as the line after the last: 188 groups fill 376 lines, and with the end's own
  // entry seen has 189, so 2 * 189 - 1 = 377.
  EXPECT_EQ(seen.back(), "end at " + std::to_string(2 * seen.size() - 1));

  std::string binary = dxf_file(sample_groups(), dxf_test_form::binary);
  seen = read_all(binary, {});
  // The first group follows the 22 bytes of the binary file's head.
  EXPECT_EQ(seen[0], "0@22 'SECTION'");
  // A string group takes a two-byte code, its text and a zero byte: SECTION 2 + 7 + 1 = 10,
  // ENTITIES 11 and the comment 12, which puts INSERT at byte 55.
  EXPECT_EQ(seen[3], "0@" + std::to_string(22 + 10 + 11 + 12) + " 'INSERT'");
  // Past INSERT (9), LAYER0 (9), B0 (5) and one real of 2 + 8 bytes. The real itself is neither
  // held as text nor given as an integer, so nothing follows the position.
  EXPECT_EQ(seen[7], "20@" + std::to_string(22 + 10 + 11 + 12 + 9 + 9 + 5 + 10) + "");
  EXPECT_EQ(seen[9], "70@" + std::to_string(22 + 10 + 11 + 12 + 9 + 9 + 5 + 3 * 10) + " = 1");
  // The 8 are the groups of codes 70 and 71, each a two-byte code and a two-byte integer.
  EXPECT_EQ(seen[11], "290@" + std::to_string(22 + 10 + 11 + 12 + 9 + 9 + 5 + 3 * 10 + 8) + " = 1");
  EXPECT_EQ(seen[12].substr(seen[12].find(' ')), " = -70000");
  EXPECT_EQ(seen[13].substr(seen[13].find(' ')), " = 9000000000");
  EXPECT_EQ(seen[15].substr(seen[15].find(' ')), " = 123456");
  EXPECT_EQ(seen.back(), "end at " + std::to_string(binary.size()));

  std::string r12 = dxf_file(sample_groups(), dxf_test_form::binary_r12);
  seen = read_all(r12, {});
  // One-byte codes save a byte for SECTION and for ENTITIES, but 999 takes three bytes, the 255
  // and two for the code, so its group is 3 + 9 + 1 = 13 bytes long.
  EXPECT_EQ(seen[3], "0@" + std::to_string(22 + 9 + 10 + 13) + " 'INSERT'");  // 999 is escaped
  EXPECT_EQ(seen[15].substr(seen[15].find(' ')), " = 123456");  // 1071 after the 255 escape
}

TEST(dxf_reader, StepsOverTheGroupsNotWanted) {
  dxf_wanted_codes zero = every_code();
  std::memset(zero.wanted, 0, sizeof zero.wanted);
  zero.others = 0;
  // With code 0 alone wanted, ASCII reads can take step_to_code_zero, which passes over whole runs
  // of groups rather than testing one code after another.
  zero.wanted[0] = 1;
  for (dxf_test_form form : {dxf_test_form::ascii, dxf_test_form::binary}) {
    std::vector<std::string> seen = read_all(dxf_file(sample_groups(), form), {}, zero);
    // SECTION, the twelve INSERTs, ENDSEC and EOF, and the end of the read. The two long values
    // lie among the groups stepped over.
    ASSERT_EQ(seen.size(), 1 + 12 + 2 + 1u);
    for (std::size_t i = 0; i + 1 < seen.size(); i++) EXPECT_EQ(seen[i].substr(0, 2), "0@");
  }
}

TEST(dxf_reader, TakesTheFormsOfAsciiFiles) {
  struct ascii_case {
    const char* what;
    std::string file;
    std::vector<std::string> seen;
  };
  const ascii_case cases[] = {
      {"byte-order mark and blank lines first",
       "\xEF\xBB\xBF\n \n  0\nSECTION\n",
       {"0@3 'SECTION'", "end at 5"}},
      {"codes padded with blanks and tabs, CR LF",
       "\t 0 \r\nA\r\n1\t\nB\n",
       {"0@1 'A'", "1@3 'B'", "end at 5"}},
      {"a last value without its line end", "  0\nEOF", {"0@1 'EOF'", "end at 2"}},
      {"a last value with CR and no LF", "  0\nEOF\r", {"0@1 'EOF'", "end at 2"}},
      {"an empty value", "  1\n\n  0\nX\n", {"1@1 ''", "0@3 'X'", "end at 5"}},
      {"values keep their blanks", "  1\n  a b \n", {"1@1 '  a b '", "end at 3"}},
      {"blank lines and Ctrl-Z at the end", "  0\nEOF\n\n  \r\n\x1a", {"0@1 'EOF'", "end at 5"}},
      {"a lone CR inside a value", "  1\na\rb\n", {"1@1 'a\rb'", "end at 3"}},
      {"leading zeros", "00010\nX\n", {"10@1 'X'", "end at 3"}},
  };
  for (const ascii_case& c : cases) {
    std::vector<std::string> seen = c.seen;
    EXPECT_EQ(read_all(c.file, {}), seen) << c.what;
    // Single bytes put a block end between CR and LF, within the byte-order mark and before the
    // end of the file, where the reader must look into the next block to decide.
    EXPECT_EQ(read_all(c.file, {1}), seen) << c.what;
  }
}

// A file that cannot be read to its end, with the text and position the reader must give for it.
struct damaged_case {
  const char* what;
  std::string file;
  const char* failure;
};

TEST(dxf_reader, RefusesDamagedFilesSayingWhatAndWhere) {
  // The length is passed because the text holds a zero byte, at which a plain C string would stop;
  // the binary pieces below do the same.
  const std::string sentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);
  // One sound group of 10 bytes with a two-byte code, so whatever is appended starts at byte 32.
  // The R12 one below has a one-byte code and 9 bytes, so there it is byte 31.
  const std::string later = sentinel + std::string("\0\0SECTION\0", 10);
  const std::string r12 = sentinel + std::string("\0SECTION\0", 9);
  // A failure points at the start of what is wrong, not at where the reader noticed it. A bad code
  // is placed at its own line or byte, and a blank line between groups at the blank line, though
  // only the text after it shows the fault. A value cut off is placed where the value belongs: on
  // the line after its code, or at byte 34 after a two-byte code at 32.
  const damaged_case cases[] = {
      {"a word for a code", "  0\nSECTION\nTWO\nHEADER\n", "group code is not a number at line 3"},
      {"a negative code", "  0\nA\n -1\nB\n", "group code is not a number at line 3"},
      {"a sign", "+0\nA\n", "group code is not a number at line 1"},
      {"two numbers", "  1 2\nA\n", "group code is not a number at line 1"},
      {"seven digits", "1000000\nA\n", "group code is not a number at line 1"},
      {"a CR without LF ends no code", "  0\rA\n", "group code is not a number at line 1"},
      {"a blank line before more groups", "  0\nA\n\n  0\nB\n",
       "group code is not a number at line 3"},
      {"the file ends after a code", "  0\nSECTION\n  2\n", "value cut off at line 4"},
      {"the file ends within a code line", "  0\nSECTION\n  2", "value cut off at line 4"},
      {"binary: an unknown type", later + std::string("\x51\x00", 2),
       "unknown value type at byte 32"},
      {"binary: code 1072", later + std::string("\x30\x04", 2), "unknown value type at byte 32"},
      {"binary R12: an unknown type", r12 + std::string("\xFF\x10\x27", 3),
       "unknown value type at byte 31"},
      {"binary: a string without its zero byte",
       later + std::string("\x02\x00"
                           "ABC",
                           5),
       "value cut off at byte 34"},
      {"binary: a real cut short", later + std::string("\x0a\x00\x01\x02\x03", 5),
       "value cut off at byte 34"},
      {"binary: a chunk cut short", later + std::string("\x36\x01\x05\x01\x02", 5),
       "value cut off at byte 34"},
      {"binary: half a code", later + std::string("\x02", 1), "group code cut off at byte 32"},
      {"binary R12: half an escaped code", r12 + std::string("\xFF\xE8", 2),
       "group code cut off at byte 31"},
  };
  for (const damaged_case& c : cases) {
    std::vector<std::string> seen = read_all(c.file, {});
    EXPECT_EQ(seen.back(), std::string("unreadable: ") + c.failure) << c.what;
    // The whole lists are compared, so the groups before the damage must also be handed over
    // alike.
    EXPECT_EQ(read_all(c.file, {1}), seen) << c.what;
  }
}

// What a read of every code hands over, less the groups that wanted does
// not name: what a read of wanted alone must hand over.
std::vector<std::string> wanted_of(const std::vector<std::string>& every,
                                   const dxf_wanted_codes& wanted) {
  std::vector<std::string> kept;
  for (const std::string& s : every) {
    std::size_t at = s.find('@');
    // Only entries of groups start with a digit. The entry for the end is kept whatever the
    // filter, since stepping over groups must not change how or where a read ends.
    if (at != std::string::npos && s[0] >= '0' && s[0] <= '9') {
      unsigned code = static_cast<unsigned>(std::stoul(s.substr(0, at)));
      if (!(code < dxf_code_limit ? wanted.wanted[code] : wanted.others)) continue;
    }
    kept.push_back(s);
  }
  return kept;
}

// Binary values stepped over by their type, in strides that look for a
// string's end among the bytes after its code: strings of every length
// around that window, values of every fixed size, chunks (never stepped
// over in a stride) and a code of no type at the end, in R12's one-byte
// codes (255 escaping the larger ones) and later two-byte ones, cut into
// two blocks at every byte and in small blocks.
TEST(dxf_reader, StepsOverBinaryValuesByTheirTypeWhereverTheBlocksEnd) {
  dxf_groups groups = {{0, "SECTION"}, {2, "ENTITIES"}};
  // The string of code 8 grows with n while that of code 1000 shrinks, so short and long strings
  // are met in changing order. The numbers of code 160 soon pass 32 bits, and the chunks of code
  // 310 hold 0 to 4 bytes.
  for (int n = 0; n <= 24; n++) {
    groups = groups + dxf_groups{{0, "LINE"},
                                 {8, std::string(static_cast<std::size_t>(n), 'a' + n % 26)},
                                 {62, std::to_string(n)},
                                 {160, std::to_string(1000000007ll * n)},
                                 {10, std::to_string(n) + ".5"},
                                 {290, std::to_string(n % 2)},
                                 {310, std::string(static_cast<std::size_t>(2 * (n % 5)), 'A')},
                                 {1071, std::to_string(-n)},
                                 {2, std::string(static_cast<std::size_t>(n), 'B')},
                                 {1000, std::string(static_cast<std::size_t>(24 - n), 'c')},
                                 {999, "x"}};
  }
  // Kept apart so that the file with the unknown code can do without them and break off right
  // after the last entity.
  dxf_groups ends = {{0, "ENDSEC"}, {0, "EOF"}};
  dxf_wanted_codes names_only = every_code();
  std::memset(names_only.wanted, 0, sizeof names_only.wanted);
  names_only.others = 0;
  names_only.wanted[0] = names_only.wanted[2] = 1;
  dxf_wanted_codes some = names_only;
  some.wanted[62] = some.wanted[310] = some.wanted[1000] = 1;
  for (dxf_test_form form : {dxf_test_form::binary_r12, dxf_test_form::binary}) {
    std::string whole = dxf_file(groups + ends, form);
    // A code of no type after the last value: the same failure at the same
    // byte, whatever was stepped over before it.
    std::string unknown = dxf_file(groups, form);
    std::size_t unknown_at = unknown.size();
    // The code 0x51 is written in the width of the form's own codes. Its position is taken before
    // it is appended, as the failure must name its first byte.
    unknown += form == dxf_test_form::binary ? std::string("\x51\x00", 2) : std::string("\x51", 1);
    for (bool typeless : {false, true}) {
      const std::string& file = typeless ? unknown : whole;
      std::vector<std::string> every = read_all(file, {});
      ASSERT_EQ(every.back(), typeless ? "unreadable: unknown value type at byte " +
                                             std::to_string(unknown_at)
                                       : "end at " + std::to_string(file.size()));
      for (const dxf_wanted_codes* wanted : {&names_only, &some}) {
        // Derived from the full read instead of a filtered one, so an error in the stepping cannot
        // hide in the expectation as well.
        std::vector<std::string> want = wanted_of(every, *wanted);
        ASSERT_EQ(read_all(file, {}, *wanted), want);
        for (std::size_t cut = 1; cut < file.size(); cut++) {
          ASSERT_EQ(read_all(file, {cut, file.size()}, *wanted), want) << "cut at " << cut;
        }
        for (std::size_t size : {1u, 2u, 3u, 17u, 18u, 19u, 33u}) {
          ASSERT_EQ(read_all(file, {size}, *wanted), want) << "blocks of " << size;
        }
      }
    }
  }
}

TEST(dxf_reader, PassesOverBinaryEntitiesNotKeptUpToTheByteGiven) {
  // Names of code 0 kept and not, and as long as a stride's window or
  // longer, in a row; each read at every cut, passed over up to a byte
  // that is moved through the file.
  const std::string kinds[] = {"LINE", "TEXT", "INSERT", std::string(14, 'Q'), "MTEXT",
                               std::string(15, 'R'), std::string(16, 'S'), "BLOCK", "ARC"};
  dxf_groups groups = {{0, "SECTION"}, {2, "ENTITIES"}};
  int too_long = 0;  // for the window: handed over, as ever
  for (int n = 0; n < 30; n++) {
    // Since 5 and 9 have no common factor, this goes through all nine names before repeating, in a
    // mixed order: 0, 5, 1, 6, 2, 7, 3, 8, 4.
    const std::string& kind = kinds[(n * 5) % 9];
    // Adds one for each name of 16 bytes or more. Only the one of 16 qualifies, and it comes up at
    // n = 3, 12 and 21, so the count ends at 3.
    too_long += kind.size() >= 16;
    groups = groups + dxf_groups{{0, kind}, {8, "L"}, {2, "B" + std::to_string(n)}, {70, "3"},
                                 {10, "1.5"}};
  }
  groups = groups + dxf_groups{{0, "ENDSEC"}, {0, "EOF"}};
  for (dxf_test_form form : {dxf_test_form::binary_r12, dxf_test_form::binary}) {
    std::string file = dxf_file(groups, form);
    // Reads the file with one way of stepping and one limit. Mode every gives the reference and
    // mode pass is the one under test, so both must be given the same limit.
    auto read = [&](std::vector<std::size_t> sizes, dxf_step_mode how, std::uint64_t until,
                    int* passable = nullptr) {
      dxf_memory_source source(file, std::move(sizes));
      return dxf_stepped_groups(&source, dxf_line_search::portable, how, until, passable);
    };
    for (std::uint64_t until = 0; until <= file.size(); until += 23) {
      SCOPED_TRACE("until " + std::to_string(until));
      std::vector<std::string> want = read({}, dxf_step_mode::every, until);
      ASSERT_EQ(want.back(), "end at " + std::to_string(file.size()));
      int passable = 0;
      ASSERT_EQ(read({}, dxf_step_mode::pass, until, &passable), want);
      // Equal lists alone would not show that anything was passed over, since a reader that hands
      // over each code 0 gives the same result. This bound catches such a reader.
      EXPECT_LE(passable, too_long + 1) << "code 0s handed over that the stride could pass";
      // The limit moves by 23, an odd number, so it is even every other time: half of the limits
      // are tried with each cut and the others with one cut in five, to save time.
      for (std::size_t cut = 1; cut < file.size(); cut += until % 2 == 0 ? 1 : 5) {
        ASSERT_EQ(read({cut, file.size()}, dxf_step_mode::pass, until), want) << "cut at " << cut;
      }
    }
  }
}

TEST(dxf_reader, AGivenUpReadEndsTheRead) {
  std::string file = dxf_file(sample_groups(), dxf_test_form::ascii);
  // At the head, within the first groups, and within the long value.
  for (long at : {0L, 1L, 5L, 300L, 2000L}) {
    dxf_memory_source source(file, {7}, at);
    dxf_wanted_codes all = every_code();
    dxf_reader reader(&source, &all);
    dxf_group g;
    dxf_read r;
    int groups = 0;
    while ((r = reader.next(&g)) == dxf_read::group) groups++;
    EXPECT_EQ(r, dxf_read::given_up) << at;
    // Giving up is final, as an end or a failure is: a further call gives the same answer and no
    // group.
    EXPECT_EQ(reader.next(&g), dxf_read::given_up);
    // The sample has 188 groups, and a read given up must stop short of them. A group whose value
    // was being read is not counted, as next_ascii_slow checks for giving up before it fills in
    // the group.
    EXPECT_LT(groups, 3 + 12 * 15 + 5) << at;
  }
}

TEST(dxf_reader, ReadsIntegersOfAsciiValues) {
  struct integer_case {
    const char* text;
    bool ok;
    long long value;
  };
  // Blanks may stand around the number but not between sign and digits. The last case has 19
  // digits: dxf_integer_of refuses any number of more than 18, leading zeros included, so its sum
  // cannot overflow a long long.
  const integer_case cases[] = {
      {"1", true, 1},
      {"     6", true, 6},
      {"-3", true, -3},
      {"+4 ", true, 4},
      {"\t12\t", true, 12},
      {"", false, 0},
      {"1.0", false, 0},
      {"x", false, 0},
      {"- 1", false, 0},
      {"12a", false, 0},
      {"9999999999999999999", false, 0},
  };
  for (const integer_case& c : cases) {
    // Cleared first, so that has_integer is false and the text is parsed; held must then be set,
    // or dxf_integer_of would refuse before looking at it.
    dxf_group g{};
    g.text = reinterpret_cast<const unsigned char*>(c.text);
    g.size = std::strlen(c.text);
    g.held = true;
    long long v = 0;
    EXPECT_EQ(dxf_integer_of(g, &v), c.ok) << c.text;
    // On a refusal dxf_integer_of leaves the value untouched, so there is nothing to compare.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
