#include "dxf/dxf_ascii_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dxf_files.h"

namespace {

std::vector<dxf_line_search> available_searches() {
  std::vector<dxf_line_search> all;
  for (dxf_line_search s :
       {dxf_line_search::portable, dxf_line_search::sse2, dxf_line_search::avx2}) {
    if (dxf_line_search_available(s)) all.push_back(s);
  }
  return all;
}

const char* name_of(dxf_line_search s) {
  return s == dxf_line_search::portable ? "portable" : s == dxf_line_search::sse2 ? "sse2" : "avx2";
}

TEST(LineMasks, EverySearchTellsEveryByteAtEveryPlace) {
  // Each byte value at each of the 64 places, beside every other value.
  std::vector<unsigned char> bytes(256 * 64 + 64);
  for (std::size_t i = 0; i < bytes.size(); i++) {
    bytes[i] = static_cast<unsigned char>((i * 37 + i / 64) % 256);
  }
  for (dxf_line_search s : available_searches()) {
    for (std::size_t at = 0; at + 64 <= bytes.size(); at += 13) {
      const unsigned char* p = bytes.data() + at;
      dxf_line_masks m;
      dxf_masks_of(s, p, &m);
      for (int i = 0; i < 64; i++) {
        unsigned char c = p[i];
        SCOPED_TRACE(std::string(name_of(s)) + " byte " + std::to_string(c));
        ASSERT_EQ((m.lf >> i) & 1, c == '\n' ? 1u : 0u);
        ASSERT_EQ((m.cr >> i) & 1, c == '\r' ? 1u : 0u);
        ASSERT_EQ((m.blank >> i) & 1, c == ' ' || c == '\t' ? 1u : 0u);
        ASSERT_EQ((m.digit >> i) & 1, c >= '0' && c <= '9' ? 1u : 0u);
        ASSERT_EQ((m.zero >> i) & 1, c == '0' ? 1u : 0u);
      }
      ASSERT_EQ(dxf_line_ends(s, p), m.lf);
    }
  }
}

TEST(CodeLine, OneGrammarForEveryCodeLine) {
  struct row {
    const char* text;
    bool is_code;
    unsigned code;
  };
  const row rows[] = {
      {"0", true, 0},        {"  0", true, 0},     {" 0", true, 0},      {"\t0", true, 0},
      {"0 \t", true, 0},     {"000000", true, 0},  {"  999", true, 999}, {"001071", true, 1071},
      {"999999", true, 999999}, {"0000000", false, 0}, {"1 2", false, 0}, {"1x", false, 0},
      {"", false, 0},        {"   ", false, 0},    {"-1", false, 0},     {"+1", false, 0},
      {"1\r", false, 0},     {"\r1", false, 0},
  };
  for (const row& r : rows) {
    unsigned code = 12345;
    bool ok = dxf_parse_code(reinterpret_cast<const unsigned char*>(r.text), std::strlen(r.text),
                             &code);
    EXPECT_EQ(ok, r.is_code) << "'" << r.text << "'";
    if (ok) {
      EXPECT_EQ(code, r.code) << "'" << r.text << "'";
    }
  }
}

// The ways writers spell a code line, and ones no writer should.
std::string spelled(unsigned code, unsigned way) {
  std::string c = std::to_string(code);
  switch (way % 8) {
    case 0: return std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c;  // "  0"
    case 1: return c;                                                       // "0"
    case 2: return " " + c;
    case 3: return "\t" + c;
    case 4: return c + "  ";
    case 5: return std::string(c.size() < 6 ? 6 - c.size() : 0, '0') + c;  // "000000"
    case 6: return " \t" + c + "\t ";
    default: return std::string(70, ' ') + c;  // a code line longer than a step
  }
}

// A drawing's lines: entities whose values look like code lines of 0, and
// comments, in every spelling, with values short and long.
// With long_names, some entities are named about as long as the longest
// name of code 0 that a step looks at itself: one of 63 bytes that is
// kept, and ones that are not.
std::string drawing_text(unsigned seed, bool crlf, bool final_end, bool long_names = false) {
  const char* end = crlf ? "\r\n" : "\n";
  std::string f;
  unsigned way = seed;
  auto group = [&](unsigned code, const std::string& value) {
    f += spelled(code, way++) + end + value + end;
  };
  group(0, "SECTION");
  group(2, "ENTITIES");
  const std::string kinds[] = {"LINE",  "INSERT", "TEXT", "0", "  0", "MTEXT",
                               dxf_long_kept_name, dxf_long_kept_name + "X",
                               std::string(dxf_long_kept_name, 0, 62)};
  const unsigned kind_count = long_names ? 9 : 6;
  for (unsigned e = 0; e < 10; e++) {
    group(0, kinds[(e * (long_names ? 4 : 1) + seed) % kind_count]);
    group(5, std::to_string(100 + e));
    group(70, (e % 3 == 0) ? "  0" : (e % 3 == 1) ? "0" : "     0");
    group(999, (e % 2) ? "  0" : "SECTION");
    if (e % 5 == 0) group(1, std::string(150 + e, 'x'));  // past a step and a half
    if (e % 7 == 0) group(1, "0\r");  // a CR inside a value
    group(2, "PART");
    group(10, "");
    group(1071, "7");
  }
  group(0, "ENDSEC");
  f += spelled(0, way) + end + "EOF";
  if (final_end) f += end;
  return f;
}

using mode = dxf_step_mode;

std::vector<std::string> read_all(const std::string& file, std::vector<std::size_t> sizes,
                                  dxf_line_search search, mode how, int* passable = nullptr) {
  dxf_memory_source source(file, std::move(sizes));
  return dxf_stepped_groups(&source, search, how, file.size() / 2, passable);
}

// Each search stepping, against every group read by the plainest search,
// at every cut of the file into two blocks and in blocks of 7 bytes.
void expect_same_steps(const std::string& file) {
  std::vector<std::string> want = read_all(file, {}, dxf_line_search::portable, mode::every);
  for (dxf_line_search s : available_searches()) {
    SCOPED_TRACE(name_of(s));
    ASSERT_EQ(read_all(file, {}, s, mode::every), want);
    ASSERT_EQ(read_all(file, {}, s, mode::step), want);
    int passable = 0;
    ASSERT_EQ(read_all(file, {}, s, mode::pass, &passable), want);
    EXPECT_LE(passable, 1) << "code 0s handed over that the file's bytes let pass";
    ASSERT_EQ(read_all(file, {7}, s, mode::pass), want);
    for (std::size_t cut = 1; cut < file.size(); cut++) {
      ASSERT_EQ(read_all(file, {cut, file.size()}, s, mode::step), want) << "cut at " << cut;
      ASSERT_EQ(read_all(file, {cut, file.size()}, s, mode::pass), want) << "cut at " << cut;
    }
  }
}

TEST(CodeZeroStep, EverySpellingAtEveryCut) {
  for (unsigned seed = 0; seed < 8; seed++) {
    for (bool crlf : {false, true}) {
      for (bool final_end : {true, false}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + (crlf ? " CR LF" : " LF") +
                     (final_end ? "" : ", no final line end"));
        std::string file = drawing_text(seed, crlf, final_end);
        std::vector<std::string> want =
            read_all(file, {}, dxf_line_search::portable, mode::every);
        ASSERT_EQ(want.back().rfind("end at ", 0), 0u) << want.back();
        expect_same_steps(file);
      }
    }
  }
}

TEST(CodeZeroStep, LongNamesOfCodeZeroAtEveryCut) {
  // With CR LF, the kept name's line is 64 bytes and its LF: each of the
  // seeds puts it at other places in a step.
  for (unsigned seed = 0; seed < 9; seed++) {
    for (bool crlf : {false, true}) {
      if (!crlf && seed > 1) continue;
      SCOPED_TRACE("seed " + std::to_string(seed) + (crlf ? " CR LF" : " LF"));
      expect_same_steps(drawing_text(seed, crlf, true, true));
    }
  }
}

TEST(CodeZeroStep, GoesPastEveryOtherCodeToTheFirstZero) {
  // Codes with zeros in them, led by zeros, values that are code lines of
  // 0: none of them stops the step before the code 0 of LINE.
  const char* codes[] = {"05", "  10", "100", "0010", "  70", "1001", "000999", "\t20"};
  const char* values[] = {"  0", "0", "000", "", "  0\r", "\t0", "SECTION", "x"};
  for (dxf_line_search s : available_searches()) {
    for (unsigned shift = 0; shift < 64; shift++) {
      std::string text(shift, ' ');
      text += "330\nAB\n";
      std::uint64_t lines = 2;
      for (unsigned i = 0; i < 40; i++) {
        text += std::string(codes[(i + shift) % 8]) + "\n" + values[(i * 3 + shift) % 8] + "\n";
        lines += 2;
      }
      std::size_t zero = text.size();
      text += "  0\nLINE\n" + std::string(64, 'x');
      std::uint64_t counted = 0;
      const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + shift;
      const unsigned char* to = dxf_step_to_code_zero(s, p, p - shift + text.size(), &counted);
      ASSERT_EQ(static_cast<std::size_t>(to - (p - shift)), zero) << name_of(s) << " " << shift;
      ASSERT_EQ(counted, lines);
    }
  }
}

TEST(CodeZeroStep, ACodeLineThatIsNoCodeIsFoundWhereverItIs) {
  // Each broken code line, in the midst of groups that are stepped over.
  // Those that begin as a code line of 0 break only after its zeros.
  const char* broken[] = {"1 2", "1 2 3", "12x", "1234567", "0000000", "\r1", "1\r\r", "", "  ", "-1",
                          "1\r2", "0 1", "  00x", "0\r\r", "0\r0"};
  std::string good = drawing_text(3, false, true);
  std::size_t middle = good.find("TEXT\n");
  ASSERT_NE(middle, std::string::npos);
  middle += 5;  // the code line after a code 0 of TEXT
  for (const char* bad : broken) {
    SCOPED_TRACE(std::string("'") + bad + "'");
    std::string file = good.substr(0, middle) + bad + "\nvalue\n" + good.substr(middle);
    std::vector<std::string> want = read_all(file, {}, dxf_line_search::portable, mode::every);
    ASSERT_EQ(want.back().rfind("unreadable: group code is not a number at line ", 0), 0u)
        << want.back();
    expect_same_steps(file);
  }
}

TEST(CodeZeroStep, ABrokenLineAmongPlainOnesIsFoundAtEveryPlace) {
  // Code lines of blanks and digits alone are checked the quick way; each
  // broken one, and each spelling the quick way does not take, must still
  // be found among them wherever it falls in a step and across its end.
  const char* broken[] = {"1 2", "1  2", "12 3", "1\t2", "1234567", "0000000", "\r1", "1\r\r",
                          "1\r2", "",    "  ",   "-1",  "0 1",     "  00x",   "0\r0"};
  const char* good_codes[] = {"1 ", "1\r", "  1  ", "\t1\t", " 1 \r"};
  std::string lines;
  for (int i = 0; i < 12; i++) lines += "  8\n0\n 10\n1.5\n";
  // Where one step from the line after LINE's stops, told nothing of the
  // drawing's line ends.
  auto step_from_line = [](const std::string& file, dxf_line_search s) {
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(file.data());
    std::size_t from = file.find("  1\n");
    std::uint64_t counted = 0;
    return static_cast<std::size_t>(
        dxf_step_to_code_zero(s, begin + from, begin + file.size(), &counted) - begin);
  };
  auto file_with = [&](const std::string& code, std::size_t pad) {
    return "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  1\n" + std::string(pad, 'x') + "\n" +
           lines + code + "\nvalue\n" + lines + "  0\nINSERT\n  2\nA\n" + lines +
           "  0\nENDSEC\n  0\nEOF\n";
  };
  for (std::size_t pad = 0; pad < 64; pad++) {
    for (const char* bad : broken) {
      SCOPED_TRACE(std::string("'") + bad + "' after " + std::to_string(pad));
      std::string file = file_with(bad, pad);
      std::vector<std::string> want = read_all(file, {}, dxf_line_search::portable, mode::every);
      ASSERT_EQ(want.back().rfind("unreadable: group code is not a number at line ", 0), 0u)
          << want.back();
      for (dxf_line_search s : available_searches()) {
        ASSERT_EQ(read_all(file, {}, s, mode::step), want) << name_of(s);
        ASSERT_EQ(read_all(file, {}, s, mode::pass), want) << name_of(s);
        ASSERT_EQ(step_from_line(file, s), file.find(lines) + lines.size()) << name_of(s);
      }
    }
    for (const char* code : good_codes) {
      SCOPED_TRACE(std::string("'") + code + "' after " + std::to_string(pad));
      std::string file = file_with(code, pad);
      std::vector<std::string> want = read_all(file, {}, dxf_line_search::portable, mode::every);
      ASSERT_EQ(want.back().rfind("end at ", 0), 0u) << want.back();
      for (dxf_line_search s : available_searches()) {
        ASSERT_EQ(read_all(file, {}, s, mode::step), want) << name_of(s);
        ASSERT_EQ(step_from_line(file, s), file.find("  0\nINSERT")) << name_of(s);
      }
    }
  }
}

TEST(CodeZeroStep, TheFileEndsWhereverItIsCut) {
  std::string file = drawing_text(5, true, true);
  for (std::size_t n = 1; n < file.size(); n += 3) {
    std::string cut = file.substr(0, n);
    std::vector<std::string> want = read_all(cut, {}, dxf_line_search::portable, mode::every);
    for (dxf_line_search s : available_searches()) {
      ASSERT_EQ(read_all(cut, {}, s, mode::pass), want) << name_of(s) << " cut to " << n;
      ASSERT_EQ(read_all(cut, {n / 2 + 1, n}, s, mode::pass), want) << name_of(s) << " cut to " << n;
    }
  }
}

}  // namespace
