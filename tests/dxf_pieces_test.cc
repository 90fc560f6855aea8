// A drawing read in pieces counts, fails and asks exactly as the same drawing
// read from its first byte on one thread: pieces cut at every byte, damaged
// drawings, failing reads inside pieces, and every thread count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/drawing_blocks.h"
#include "drawing/drawing_file.h"
#include "driver/run.h"
#include "dxf/dxf_count.h"
#include "dxf_files.h"
#include "fake_host.h"
#include "host_codes.h"
#include "program.h"

namespace {

// Nesting three deep, a grid, paper space, comments, an anonymous block,
// a block defined twice and an INSERT of a name nobody defines.
dxf_groups nested_drawing() {
  dxf_groups blocks = dxf_block("CHAIR", 0, {{8, "0"}}) +
                      dxf_block("DESK", 0, dxf_insert("CHAIR", 2, 1) + dxf_insert("LAMP")) +
                      dxf_block("*U1", 0, dxf_insert("DESK")) + dxf_block("LAMP", 0, {}) +
                      dxf_block("ROOM", 0, dxf_insert("DESK", 3, 2) + dxf_insert("*U1")) +
                      dxf_block("CHAIR", 0, dxf_insert("DESK"));
  dxf_groups entities;
  for (int i = 0; i < 6; i++) {
    entities = entities + dxf_insert(i % 2 ? "ROOM" : "DESK") +
               dxf_groups{{0, "INSERT"}, {8, "FLOOR2"}, {2, "LAMP"}, {66, "1"}, {0, "ATTRIB"},
                          {2, "PART"}, {1, "L-" + std::to_string(i % 3)}, {0, "SEQEND"}} +
               dxf_groups{{0, "LINE"}, {8, "WALLS"}, {10, "1.5"}, {20, "2.5"}, {999, "0"}} +
               dxf_insert("CHAIR", 1, 4) + dxf_insert("DESK", 1, 1, true) + dxf_insert("RUG");
  }
  return dxf_drawing("AC1015", "ANSI_1252", blocks, entities);
}

void expect_same(const dxf_count_result& one, const dxf_count_result& pieces,
                 const std::string& where) {
  EXPECT_EQ(placements_text(one.placements), placements_text(pieces.placements)) << where;
  ASSERT_EQ(static_cast<int>(one.outcome), static_cast<int>(pieces.outcome)) << where;
  EXPECT_EQ(one.failure, pieces.failure) << where;
  EXPECT_EQ(one.missing_eof, pieces.missing_eof) << where;
  ASSERT_EQ(one.objects.size(), pieces.objects.size()) << where;
  for (std::size_t i = 0; i < one.objects.size(); i++) {
    EXPECT_EQ(one.objects[i].name, pieces.objects[i].name) << where;
    EXPECT_EQ(one.objects[i].quantity, pieces.objects[i].quantity) << where;
    EXPECT_EQ(one.objects[i].defined, pieces.objects[i].defined) << where;
  }
}

// The drawing counted through the fake host's regular file, in one piece
// (threads 1) or in pieces from first_piece on.
dxf_count_result count_in(const std::string& bytes, unsigned threads, std::uint64_t first_piece,
                          std::uint64_t piece_size, const dxf_count_options& options = {}) {
  fake_host fake;
  fake.regular_files = true;
  fake.files["PLAN.DXF"] = bytes;
  fake.keys = "N";
  operator_console console;
  console.host = fake.services();
  drawing_file f;
  EXPECT_TRUE(drawing_open(&f, fake.services(), "PLAN.DXF", 64));
  drawing_blocks source(&console, &f);
  dxf_piece_plan plan = {&console, &f, threads, first_piece, piece_size};
  dxf_count_result r = count_dxf(&source, options, threads > 1 ? &plan : nullptr);
  drawing_close(&f);
  return r;
}

const dxf_test_form forms[] = {dxf_test_form::ascii, dxf_test_form::ascii_crlf,
                               dxf_test_form::binary_r12, dxf_test_form::binary};

// One case a form, so that each stays short where runs are slow (under Wine).
class PieceJoinOfForm : public ::testing::TestWithParam<int> {};

TEST_P(PieceJoinOfForm, EveryCutCountsAsOneThreadDoes) {
  dxf_count_options cad;
  cad.layers = true;
  cad.tags = {"PART"};
  for (dxf_test_form form : {forms[GetParam()]}) {
    std::string bytes = dxf_file(nested_drawing(), form);
    dxf_count_result one = count_in(bytes, 1, 0, 0);
    ASSERT_EQ(static_cast<int>(one.outcome), static_cast<int>(dxf_outcome::counted));
    ASSERT_GT(one.objects.size(), 4u);
    // Pieces of s bytes from each first in 1..s: a boundary at every byte.
    for (std::uint64_t size : {7u, 40u, 211u}) {
      std::uint64_t joined = 0;
      for (std::uint64_t first = 1; first <= size; first++) {
        std::string where = "form " + std::to_string(static_cast<int>(form)) + " from " +
                            std::to_string(first) + " by " + std::to_string(size);
        dxf_count_result pieces = count_in(bytes, 2 + first % 2, first, size);
        expect_same(one, pieces, where);
        joined += pieces.pieces;
        // With layers and attribute tags, the count reads more of each INSERT.
        expect_same(count_in(bytes, 1, 0, 0, cad), count_in(bytes, 2, first, size, cad),
                    "with layers, " + where);
      }
      // The pieces are joined, not read on in one piece: of the blocks of
      // all the cuts (about the file's size in all), at least half.
      if (size > 7) {
        EXPECT_GE(joined, bytes.size() / 2) << size;
      }
    }
  }
}

// Damaged drawings: whatever stops the count (a code that is not a number, a
// value cut off, a file that ends in a section, an INSERT without a name, a
// value like a group), the pieces stop it at the same group with the same
// words.
TEST_P(PieceJoinOfForm, DamagedDrawingsFailAsOneThreadDoes) {
  for (dxf_test_form form : {forms[GetParam()]}) {
    std::string whole = dxf_file(nested_drawing(), form);
    std::vector<std::string> damaged;
    for (std::size_t cut = 1; cut < whole.size(); cut += 97) damaged.push_back(whole.substr(0, cut));
    for (std::size_t at = 5; at < whole.size(); at += 151) {
      for (char c : {'\n', 'X', '0', '\0'}) {
        std::string d = whole;
        d[at] = c;
        damaged.push_back(d);
      }
    }
    for (std::size_t i = 0; i < damaged.size(); i++) {
      dxf_count_result one = count_in(damaged[i], 1, 0, 0);
      for (std::uint64_t first : {1u, 333u}) {
        expect_same(one, count_in(damaged[i], 3, first, 17 + first % 50),
                    "damaged " + std::to_string(i) + " form " +
                        std::to_string(static_cast<int>(form)) + " from " + std::to_string(first));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, PieceJoinOfForm, ::testing::Range(0, 4));

// Values that look like a group of code 0 at a piece's start: the guess is
// wrong, and the join reads on from the last group it knows.
TEST(PieceJoin, ValuesLikeGroupsAreNotTakenForThem) {
  dxf_groups entities;
  for (int i = 0; i < 40; i++) {
    entities = entities + dxf_groups{{0, "TEXT"}, {1, "  0"}, {1, "LINE"}, {3, "0"}, {3, "INSERT"}} +
               dxf_insert("DESK");
  }
  for (dxf_test_form form : forms) {
    std::string bytes = dxf_file(dxf_drawing("AC1009", "", {}, entities), form);
    dxf_count_result one = count_in(bytes, 1, 0, 0);
    ASSERT_EQ(one.objects.size(), 1u);
    EXPECT_EQ(one.objects[0].quantity, 40u);
    for (std::uint64_t first = 1; first <= 23; first++) {
      expect_same(one, count_in(bytes, 2, first, 23), "cut at " + std::to_string(first));
    }
  }
}

// The thread count that the program runs with (0: as many as it likes).
void force_threads(unsigned threads) {
  std::string n = threads == 0 ? "" : std::to_string(threads);
#if defined(_WIN32)
  _putenv_s("TARVELD_DXF_THREADS", n.c_str());
#else
  if (threads == 0) {
    unsetenv("TARVELD_DXF_THREADS");
  } else {
    setenv("TARVELD_DXF_THREADS", n.c_str(), 1);
  }
#endif
}

// INSERTs where the count does not take them as placements (a section it
// does not read, a block's section outside a block): the pieces' runs of
// them are read again as groups.
TEST(PieceJoin, PlacementsOutsideTheCountAreReadAsGroups) {
  dxf_groups inserts;
  for (int i = 0; i < 30; i++) inserts = inserts + dxf_insert(i % 2 ? "DESK" : "CHAIR", 2, 1);
  dxf_groups other = dxf_groups{{0, "SECTION"}, {2, "OBJECTS"}} + inserts +
                     dxf_groups{{0, "ENDSEC"}};
  dxf_groups outside = dxf_groups{{0, "SECTION"}, {2, "BLOCKS"}} + inserts +
                       dxf_groups{{0, "ENDSEC"}};
  dxf_groups entities = dxf_groups{{0, "SECTION"}, {2, "ENTITIES"}} + inserts +
                        dxf_groups{{0, "ENDSEC"}};
  for (const dxf_groups& drawing : {other + entities + dxf_groups{{0, "EOF"}},
                                    entities + outside + dxf_groups{{0, "EOF"}}}) {
    for (dxf_test_form form : {dxf_test_form::ascii, dxf_test_form::binary}) {
      std::string bytes = dxf_file(drawing, form);
      dxf_count_result one = count_in(bytes, 1, 0, 0);
      for (std::uint64_t first = 1; first <= 31; first += 2) {
        expect_same(one, count_in(bytes, 2, first, 31), "from " + std::to_string(first));
      }
    }
  }
}

// INSERTs of every kind amid long runs of ordinary ones, which the pieces
// take whole from their bytes: each unusual one is counted (or refused) as
// one thread counts it, wherever the pieces are cut.
TEST(PieceJoin, UnusualInsertsAmidRunsCountAsOneThreadDoes) {
  const std::string long_name(300, 'W');
  const struct {
    dxf_groups groups;
    bool counted;  // else the count of the ASCII forms stops at the first of them
  } unusual[] = {
      {{{0, "INSERT"}, {2, ""}}, false},
      {{{0, "INSERT"}, {8, "A"}}, false},  // no name
      {{{0, "INSERT"}, {2, "DESK"}, {2, "LAMP"}}, true},  // the first name counts
      {{{0, "INSERT"}, {2, "DESK"}, {70, "x3"}}, false},
      {{{0, "INSERT"}, {2, "DESK"}, {70, " 3 "}, {71, "2"}}, true},  // blanks around a count
      {{{0, "INSERT"}, {2, "DESK"}, {70, "4"}, {70, "5"}}, true},    // the last count holds
      {{{0, "INSERT"}, {2, "DESK"}, {70, "300"}, {71, "-2"}}, true},
      {{{0, "INSERT"}, {2, "DESK"}, {70, "3"}, {0, "INSERT"}, {2, "DESK"}, {70, "3"},
        {0, "INSERT"}, {2, "LAMP"}, {70, "3"}},
       true},  // grids in a row, each written alike
      // In a row, each with values of other sizes and codes of three bytes
      // (in R12 binary).
      {{{0, "INSERT"}, {2, "DESK"}, {62, "3"}, {1001, "ACAD"}, {1070, "5"}, {0, "INSERT"},
        {2, "DESK"}, {62, "3"}, {1001, "ACAD"}, {1070, "5"}, {0, "INSERT"}, {2, "LAMP"},
        {62, "3"}, {1001, "ACAD"}, {1070, "5"}},
       true},
      {{{0, "INSERT"}, {2, "LAMP"}, {1001, "ACAD"}, {1000, "note"}, {1070, "5"}}, true},
      {{{0, "INSERT"}, {2, "DESK"}, {67, "1"}}, true},               // paper space
      {{{0, "INSERT"}, {2, "DESK"}, {102, "{ACAD_XDICTIONARY"}, {102, "}"}}, true},
      {{{0, "INSERT"}, {2, "LAMP"}, {66, "1"}, {0, "ATTRIB"}, {2, "PART"}, {1, "X"},
        {0, "SEQEND"}},
       true},
      {{{0, "INSERT"}, {2, long_name}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "3"}}, true},
      {{{0, "INSERT"}, {2, "desk"}}, true},   // another spelling
      {{{0, "INSERT"}, {2, "DESK "}}, true},  // blanks are part of a name
      {{{0, "insert"}, {2, "DESK"}}, true},   // no keyword
      {{{0, "LINE"}, {2, "DESK"}}, true},
      // Written as the ordinary ones (dxf_insert) but for one line.
      {{{0, "insert"}, {5, "1F"}, {8, "0"}, {2, "DESK"}, {10, "1.5"}, {20, "2.5"}, {30, "0.0"}},
       true},
      {{{0, "INSERT"}, {67, "1"}, {8, "0"}, {2, "DESK"}, {10, "1.5"}, {20, "2.5"}, {30, "0.0"}},
       true},
      {{{0, "INSERT"}, {5, "1F"}, {8, "0"}, {2, "DESK"}, {10, "1.5"}, {20, "2.5"}, {67, "1"}},
       true},
      {{{0, "INSERT"}, {5, "1F"}, {8, "0"}, {2, "DESK"}, {10, "1.5"}, {20, "2.5"}, {30, "0.0"},
        {67, "1"}},
       true},
      // A section that opens on an INSERT, whose name is no section's name.
      {{{0, "ENDSEC"}, {0, "SECTION"}, {0, "INSERT"}, {2, "HEADER"}, {0, "ENDSEC"},
        {0, "SECTION"}, {2, "ENTITIES"}},
       false},
  };
  for (std::size_t u = 0; u < sizeof unusual / sizeof unusual[0]; u++) {
    dxf_groups entities;
    for (int i = 0; i < 90; i++) {
      entities = entities + dxf_insert(i % 3 ? "DESK" : "CHAIR") +
                 (i % 30 == 17 ? unusual[u].groups : dxf_groups{});
    }
    dxf_groups drawing = dxf_drawing("AC1015", "ANSI_1252", dxf_block("DESK", 0, {}), entities);
    for (dxf_test_form form : forms) {
      std::string bytes = dxf_file(drawing, form);
      dxf_count_result one = count_in(bytes, 1, 0, 0);
      // A binary drawing holds its grid counts as numbers whatever the text.
      if (form == dxf_test_form::ascii || form == dxf_test_form::ascii_crlf) {
        ASSERT_EQ(one.outcome == dxf_outcome::counted, unusual[u].counted) << u << ": " << one.failure;
      }
      for (std::uint64_t size : {97u, 1000u, 100000u}) {
        for (std::uint64_t first : {1u, 50u, 233u}) {
          expect_same(one, count_in(bytes, 3, first, size),
                      "unusual " + std::to_string(u) + " form " +
                          std::to_string(static_cast<int>(form)) + " from " +
                          std::to_string(first) + " by " + std::to_string(size));
        }
      }
    }
  }
}

// INSERTs written alike but for one line that goes on past the learnt
// one's bytes: read as their own lines, as one thread reads them.
TEST(PieceJoin, ALineLongerThanTheOneLearntIsReadAsWritten) {
  const struct {
    const char* line;
    const char* written;
  } longer[] = {
      {"\n  2\n", "\n  20\n"},  // no name: the count stops there
      {"\n 10\n", "\n 100\n"},  // another code
      {"\n  8\n", "\n  8 \n"},  // the same code
      {"\n  0\n", "\n  00\n"},  // the next entity's code 0
  };
  dxf_groups entities;
  for (int i = 0; i < 90; i++) entities = entities + dxf_insert(i % 3 ? "DESK" : "CHAIR");
  std::string plain = dxf_file(
      dxf_drawing("AC1015", "ANSI_1252", dxf_block("DESK", 0, {}), entities), dxf_test_form::ascii);
  for (const auto& l : longer) {
    for (int nth : {2, 45, 89}) {
      std::string bytes = plain;
      std::size_t at = 0;
      for (int i = 0; i < nth; i++) at = bytes.find("\nINSERT\n", at + 1);
      at = bytes.find(l.line, at);
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at, std::strlen(l.line), l.written);
      dxf_count_result one = count_in(bytes, 1, 0, 0);
      for (std::uint64_t size : {97u, 1000u, 100000u}) {
        expect_same(one, count_in(bytes, 3, 50, size),
                    std::string(l.written + 1) + " in INSERT " + std::to_string(nth) + " by " +
                        std::to_string(size));
      }
    }
  }
  // A keyword that goes on past INSERT, in every form.
  for (int nth : {2, 45, 89}) {
    dxf_groups other;
    for (int i = 0; i < 90; i++) {
      dxf_groups insert = dxf_insert(i % 3 ? "DESK" : "CHAIR");
      if (i == nth) insert[0].value = "INSERTS";
      other = other + insert;
    }
    dxf_groups drawing = dxf_drawing("AC1015", "ANSI_1252", dxf_block("DESK", 0, {}), other);
    for (dxf_test_form form : forms) {
      std::string bytes = dxf_file(drawing, form);
      dxf_count_result one = count_in(bytes, 1, 0, 0);
      for (std::uint64_t size : {97u, 1000u, 100000u}) {
        expect_same(one, count_in(bytes, 3, 50, size),
                    "INSERTS for INSERT " + std::to_string(nth) + " form " +
                        std::to_string(static_cast<int>(form)) + " by " + std::to_string(size));
      }
    }
  }
}

// More distinct names in a row than a piece's run holds: the runs end and
// new ones begin where one thread would count them alike.
TEST(PieceJoin, ManyNamesInARowCountAsOneThreadDoes) {
  dxf_groups entities;
  for (int i = 0; i < 2600; i++) entities = entities + dxf_insert("P" + std::to_string(i % 2100));
  std::string bytes =
      dxf_file(dxf_drawing("AC1015", "ANSI_1252", dxf_block("P7", 0, {}), entities),
               dxf_test_form::ascii);
  dxf_count_result one = count_in(bytes, 1, 0, 0);
  ASSERT_EQ(one.objects.size(), 2100u);
  for (std::uint64_t size : {4096u, 65536u, 1u << 20}) {
    expect_same(one, count_in(bytes, 2, 100, size), "by " + std::to_string(size));
  }
}

struct run_seen {
  int status;
  std::string out, console;
  int failed_reads;
};

// A whole run of the program on the fake's regular file, with a small
// read-ahead so that pieces begin early, forced to threads.
run_seen run_with(const std::string& bytes, unsigned threads, const std::vector<read_fault>& faults,
                  const std::string& keys) {
  fake_host fake;
  fake.regular_files = true;
  fake.files["PLAN.DXF"] = bytes;
  fake.files["tarveld.dat"] = "DESK\n10\n";
  fake.faults = faults;
  fake.keys = keys;
  output_capture out;
  std::string args[] = {"tarveld", "PLAN.DXF", "-Fcsv"};
  char* argv[] = {&args[0][0], &args[1][0], &args[2][0]};
  run_environment env{fake.services(), out.file(), 64};
  env.dxf_threads = threads;
  int status = tarveld_run(3, argv, env);
  EXPECT_EQ(fake.open_handles, 0);
  return {status, out.take(), fake.console, fake.reads_failed};
}

// A failing read inside a piece is asked about where the one-thread read
// asks, as often, with the same end; a failure in bytes past the drawing's
// EOF, which no group needs, is never asked about.
// One case a place of the fault, so that each stays short under Wine.
class PieceJoinFault : public ::testing::TestWithParam<int> {};

TEST_P(PieceJoinFault, FailingReadsAskAsOneThreadDoes) {
  dxf_groups entities;
  for (int i = 0; i < 400; i++) entities = entities + dxf_insert(i % 3 ? "DESK" : "CHAIR", 1, 1);
  std::string bytes = dxf_file(dxf_drawing("AC1009", "", {}, entities), dxf_test_form::ascii);
  bytes += std::string(3000, '\n');
  int device = host_error_code(failure_cause::device_error);
  unsigned long long pieces_from = dxf_pieces_from * 64;
  ASSERT_GT(bytes.size(), pieces_from + 4000);
  const unsigned long long places[] = {pieces_from - 30, pieces_from + 1, pieces_from + 700,
                                       pieces_from + 2047,
                                       static_cast<unsigned long long>(bytes.size()) - 100};
  for (unsigned long long at : {places[GetParam()]}) {
    for (const std::string& keys : {std::string("N"), std::string("YN"), std::string("YYYN")}) {
      for (int times : {-1, 1, 2}) {
        std::vector<read_fault> faults = {{"PLAN.DXF", at, at + 1, times, device}};
        run_seen one = run_with(bytes, 1, faults, keys);
        run_seen whole = run_with(bytes, 1, {}, "");
        for (unsigned threads : {2u, 5u, 16u}) {
          run_seen many = run_with(bytes, threads, faults, keys);
          std::string where = "fault at " + std::to_string(at) + " times " +
                              std::to_string(times) + " keys " + keys + " threads " +
                              std::to_string(threads);
          if (times == -1) {
            EXPECT_EQ(one.status, many.status) << where;
            EXPECT_EQ(one.out, many.out) << where;
            EXPECT_EQ(one.console, many.console) << where;
          } else {
            // A piece's own read may be one the fault counts: it can heal
            // sooner, never later, and then the bill is whole.
            EXPECT_LE(occurrences(many.console, "Drawing File: "),
                      occurrences(one.console, "Drawing File: ")) << where;
            if (many.status != one.status) {
              EXPECT_EQ(many.status, 0) << where;
              EXPECT_EQ(many.out, whole.out) << where;
            }
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Places, PieceJoinFault, ::testing::Range(0, 5));

// The thread count, forced through the environment of the built binary, from
// 1 to 16: the same bill byte for byte, ASCII and binary.
TEST(PieceJoin, EveryThreadCountWritesTheSameBill) {
  temp_dir dir;
  dxf_groups blocks = dxf_block("DESK", 0, dxf_insert("CHAIR", 2, 2));
  dxf_groups entities;
  for (int i = 0; i < 200; i++) entities = entities + dxf_insert("Part_" + std::to_string(i % 7));
  entities = entities + dxf_insert("DESK", 3, 1) + dxf_groups{{0, "LINE"}, {8, "0"}};
  std::string unit = dxf_file(entities, dxf_test_form::ascii);
  std::string many;
  while (many.size() < 20 * 1024 * 1024) many += unit;
  dxf_groups head = {{0, "SECTION"}, {2, "BLOCKS"}};
  std::string text = dxf_file(head + blocks + dxf_groups{{0, "ENDSEC"}, {0, "SECTION"},
                                                          {2, "ENTITIES"}},
                              dxf_test_form::ascii) +
                     many + dxf_file({{0, "ENDSEC"}, {0, "EOF"}}, dxf_test_form::ascii);
  dir.write("plan.dxf", text);
  dir.write("tarveld.dat", "DESK\n10\nCHAIR\n2\n");
  force_threads(1);
  program_result one = run_tarveld(dir.path(), {"plan.dxf", "-Fjson"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("\"CHAIR\""), std::string::npos);
  for (unsigned threads = 2; threads <= 16; threads++) {
    force_threads(threads);
    program_result r = run_tarveld(dir.path(), {"plan.dxf", "-Fjson"});
    EXPECT_EQ(r.status, 0) << threads;
    EXPECT_EQ(r.out, one.out) << threads;
    EXPECT_EQ(r.err, one.err) << threads;
  }
  force_threads(0);
}

}  // namespace
