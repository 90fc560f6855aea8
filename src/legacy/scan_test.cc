#include "legacy/scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "drawing/drawing_file.h"
#include "drawing_builder.h"
#include "driver/run.h"
#include "fake_host.h"
#include "host_codes.h"
#include "platform/host.h"
#include "program.h"
#include "reference_scan.h"

namespace {

class Scan : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }

  // A fresh run, as at program start; the fake host keeps its files.
  void reset_program_state() { run_.reset(new bill_run({fake.services(), out_.file()})); }

  // Scans the drawing as the file PLAN.DWG; returns standard output. With
  // read_beside, the fake's files are regular files: past its first
  // read_alone_buffers read-aheads, a drawing is read ahead on a thread,
  // which must have ended before the file was closed.
  std::string scan(const std::string& drawing, bool dump = false) {
    fake.files["PLAN.DWG"] = drawing;
    fake.regular_files = read_beside;
    run_->options.dump_names_only = dump;
    run_->env.read_ahead = read_ahead_size;
    status_ = scan_drawing(run_.get(), "PLAN.DWG");
    EXPECT_EQ(fake.reads_of_closed_handles, 0);
    return out_.take_new();
  }
  // Whether the last scan read ahead on a thread.
  bool read_ahead_elsewhere() const { return fake.reads_on_other_threads > 0; }
  slot_table_t& slot_table() { return run_->tables.legacy.slots; }
  std::string name_of(int slot) {
    return std::string(slot_table().slot_names[slot], strnlen(slot_table().slot_names[slot], 8));
  }

  fake_host fake;
  output_capture out_;
  std::unique_ptr<bill_run> run_;
  unsigned long read_ahead_size = default_read_ahead;
  bool read_beside = false;
  exit_status status_ = exit_completed;
};

// The ways the drawing is read: on the walk's thread alone, or ahead of the
// walk on a thread of its own.
const bool both_readers[] = {false, true};

std::string reader_name(bool beside) {
  return beside ? " read beside" : "";
}

// What a failed read of the drawing asks, with the host's own text for a
// device failure ("Input/output error" on POSIX).
std::string device_question() {
  return std::string("\n\r\n\r\nDrawing File: ") +
         platform_reason(host_error_code(failure_cause::device_error)) +
         "\ntry again [Y/N]?\n\n\r\n";
}

const std::string report_heading =
    "\n\nQuan.  Item      Unit Cost   Total\n-----  --------  ---------   ---------";

drawing_plan desk_and_lamp() {
  return {"PLAN", {{2, 2, 5}}, {{"DESK", 2, {}}, {"LAMP", 5, {}}}};
}

TEST_F(Scan, CountsPlacementsAndNamesSlots) {
  std::string out = scan(build_drawing(desk_and_lamp()));
  EXPECT_EQ(out, "\n\nDrawing: PLAN" + report_heading);
  EXPECT_EQ(slot_table().placement_total, 3u);
  EXPECT_EQ(slot_table().slot_qty[2], 2u);
  EXPECT_EQ(slot_table().slot_qty[5], 1u);
  EXPECT_EQ(name_of(2), "DESK");
  EXPECT_EQ(name_of(5), "LAMP");
  EXPECT_EQ(status_, exit_completed);
  EXPECT_EQ(fake.open_handles, 0);
}

TEST_F(Scan, DumpWritesEveryDefinitionInFileOrder) {
  drawing_plan plan = desk_and_lamp();
  plan.definitions.push_back({"DESK", 9, {}});
  plan.definitions.push_back({"", 3, {}});
  EXPECT_EQ(scan(build_drawing(plan), true), "DESK\n0\nLAMP\n0\nDESK\n0\n\n0\n");
}

TEST_F(Scan, DumpWritesANameWithoutZeroByteAsItsNineBytes) {
  EXPECT_EQ(scan(build_drawing({"T", {}, {{"ABCDEFGHI", 1, {}}}}), true), "ABCDEFGHI\n0\n");
}

TEST_F(Scan, TitleRunsToItsZeroByteWithinTheHeader) {
  std::string drawing;
  put_header(drawing, "ABCDEFGHI", 0, 0);  // no zero byte: the counts' bytes are zero
  std::string out = scan(drawing);
  EXPECT_EQ(out.substr(0, 20), "\n\nDrawing: ABCDEFGHI");
  EXPECT_EQ(out, "\n\nDrawing: ABCDEFGHI" + report_heading);
}

// A header that cannot be read ends the run with nothing written but the
// questions, and the drawing is released all the same.
TEST_F(Scan, HeaderGivenUpEndsTheScanAndReleasesTheFile) {
  fake.faults.push_back({"PLAN.DWG", 100, 101, -1, host_error_code(failure_cause::device_error)});
  fake.keys = "YN";
  std::string out = scan(build_drawing(desk_and_lamp()));
  const std::string prompt = device_question();
  EXPECT_EQ(out, prompt + prompt);
  EXPECT_EQ(status_, exit_drawing_given_up);
  EXPECT_EQ(fake.open_handles, 0);
  EXPECT_EQ(fake.opens, 1);
}

TEST_F(Scan, NamesThatDifferInCaseShareTheFirstNamedSlot) {
  scan(build_drawing({"P", {{1, 1, 3}}, {{"desk", 3, {}}, {"DESK", 1, {}}}}));
  EXPECT_EQ(slot_table().slot_qty[3], 3u);
  EXPECT_EQ(slot_table().slot_qty[1], 0u);
  EXPECT_EQ(name_of(3), "desk");
  EXPECT_EQ(name_of(1), "");
}

// Two placements in all, yet the object in slot 5 is a real object: the
// second BOLT must gather into it.
TEST_F(Scan, SameNameMergesWhateverTheSlotNumber) {
  scan(build_drawing({"P", {{5, 1}}, {{"BOLT", 5, {}}, {"BOLT", 1, {}}}}));
  EXPECT_EQ(slot_table().slot_qty[5], 2u);
  EXPECT_EQ(slot_table().slot_qty[1], 0u);
  EXPECT_EQ(name_of(1), "");
}

TEST_F(Scan, SameSlotLaterNameReplacesEarlierAndNeverFindsItself) {
  scan(build_drawing({"P", {{4, 4}}, {{"CHAIR", 4, {}}, {"SOFA", 4, {}}, {"SOFA", 4, {}}}}));
  EXPECT_EQ(name_of(4), "SOFA");
  EXPECT_EQ(slot_table().slot_qty[4], 2u);
}

TEST_F(Scan, EmptyNameChangesNothing) {
  scan(build_drawing({"P", {{6}}, {{"RUG", 6, {}}, {"", 6, {}}}}));
  EXPECT_EQ(name_of(6), "RUG");
  EXPECT_EQ(slot_table().slot_qty[6], 1u);
}

TEST_F(Scan, SlotZeroIsNamedButNeverFound) {
  scan(build_drawing({"P", {{0, 0, 7}}, {{"VASE", 0, {}}, {"VASE", 7, {}}}}));
  EXPECT_EQ(name_of(0), "VASE");
  EXPECT_EQ(name_of(7), "VASE");
  EXPECT_EQ(slot_table().slot_qty[0], 2u);
  EXPECT_EQ(slot_table().slot_qty[7], 1u);
  reset_program_state();
  scan(build_drawing({"P", {{0, 0, 7}}, {{"VASE", 7, {}}, {"vase", 0, {}}}}));
  EXPECT_EQ(slot_table().slot_qty[7], 3u);
  EXPECT_EQ(slot_table().slot_qty[0], 0u);
}

// Thousands of definitions over every slot, with more names than slots and
// the same names in other cases: the slots' names and quantities move and
// gather as the literal walk, which searches every slot in turn, has them.
TEST_F(Scan, SlotNamesMoveAndGatherAsTheLiteralWalkHasThem) {
  drawing_plan plan{"P", {{}}, {}};
  unsigned pick = 7;
  auto next = [&pick](unsigned bound) {
    pick = pick * 1103515245u + 12345u;
    return (pick >> 8) % bound;
  };
  for (int p = 0; p < 3000; p++) plan.groups[0].push_back(next(402));
  for (int d = 0; d < 6000; d++) {
    unsigned n = next(600);
    std::string name = (n % 3 == 0 ? "n" : "N") + std::to_string(n);
    if (n % 97 == 0) name.clear();
    plan.definitions.push_back({name, next(402), {}});
  }
  std::string drawing = build_drawing(plan);
  reference_result want = reference_scan(drawing, false);
  ASSERT_TRUE(want.finished);
  scan(drawing);
  EXPECT_EQ(0, std::memcmp(slot_table().slot_qty, want.slot_qty, sizeof want.slot_qty));
  EXPECT_EQ(0, std::memcmp(slot_table().slot_names, want.slot_names, sizeof want.slot_names));
  EXPECT_EQ(slot_table().placement_total, want.placement_total);
}

TEST_F(Scan, QuantitiesDoNotWrap) {
  drawing_plan plan{"P",
                    {std::vector<unsigned>(300, 8), std::vector<unsigned>(200, 9),
                     std::vector<unsigned>(100, 10)},
                    {{"DESK", 8, {}}, {"TABLE", 10, {}}, {"table", 9, {}}}};
  scan(build_drawing(plan));
  EXPECT_EQ(slot_table().slot_qty[8], 300u);
  EXPECT_EQ(slot_table().slot_qty[10], 300u);
  EXPECT_EQ(slot_table().placement_total, 600u);
}

TEST_F(Scan, SlotOutsideTheTableIsPassedOver) {
  scan(build_drawing({"P", {{400, 65535, 3}}, {{"BIG", 400, {}}, {"HUGE", 0xFFFF, {}}}}));
  EXPECT_EQ(slot_table().placement_total, 3u);
  EXPECT_EQ(slot_table().slot_qty[3], 1u);
  for (int s = 0; s < slot_capacity; s++) {
    if (s != 3) {
      EXPECT_EQ(slot_table().slot_qty[s], 0u) << s;
    }
    EXPECT_EQ(name_of(s), "") << s;
  }
}

// The whole 16-bit kind counts, and each trailing field counts only for its
// own kinds: a misread would take the next definition from the wrong bytes.
TEST_F(Scan, EntityKindsDecideTheTrailingPart) {
  drawing_plan plan{"P",
                    {},
                    {{"A", 1, {{263, 5, 0}, {13, 9, 0}, {7, 0, 3}, {14, 0, 2}}},
                     {"B", 2, {{15, 255, 0}, {7, 255, 255}, {1, 0, 0}}},
                     {"C", 3, {}}}};
  EXPECT_EQ(scan(build_drawing(plan), true), "A\n0\nB\n0\nC\n0\n");
}

// The worked layout: definitions end at byte 366, and a bad disk beyond it
// is never met, read-ahead or not.
TEST_F(Scan, ReadsNothingPastTheLastRecord) {
  std::string drawing = build_drawing(
      {"PLAN", {{1, 2}, {2}}, {{"DESK", 1, {{7, 5, 0}, {14, 0, 3}}}, {"LAMP", 2, {{1, 0, 0}}}}});
  ASSERT_EQ(drawing.size(), 366u);
  put_filler(drawing, 100000);
  fake.faults.push_back(
      {"PLAN.DWG", 366, 1u << 30, -1, host_error_code(failure_cause::device_error)});
  for (unsigned long ahead : {default_read_ahead, 64ul, 1ul}) {
    for (bool beside : both_readers) {
      reset_program_state();
      read_ahead_size = ahead;
      read_beside = beside;
      EXPECT_EQ(scan(drawing, true), "DESK\n0\nLAMP\n0\n") << ahead << reader_name(beside);
      EXPECT_EQ(status_, exit_completed);
      if (beside && ahead == 1) {
        EXPECT_TRUE(read_ahead_elsewhere());
      }
    }
  }
}

TEST_F(Scan, FileEndingWithinPlacementsRepeatsTheLastRecord) {
  std::string drawing;
  put_header(drawing, "P", 1, 0);
  put_group(drawing, 5);
  put_placement(drawing, 4);
  put_placement(drawing, 9);
  scan(drawing);
  EXPECT_EQ(slot_table().placement_total, 5u);
  EXPECT_EQ(slot_table().slot_qty[4], 1u);
  EXPECT_EQ(slot_table().slot_qty[9], 4u);
}

TEST_F(Scan, FileEndingWithinDefinitionsRepeatsTheLastDefinition) {
  std::string drawing;
  put_header(drawing, "P", 0, 3);
  put_definition(drawing, "DESK", 1, 2);
  put_entity(drawing, 7, 3);
  put_filler(drawing, 3);
  EXPECT_EQ(scan(drawing, true), "DESK\n0\nDESK\n0\nDESK\n0\n");
}

// Claimed counts far beyond the file are settled without reading: a
// 200-byte drawing may claim 10^9 placements and 10^9 entities.
TEST_F(Scan, HugeCountsInATinyFileFinishAtOnce) {
  std::string drawing;
  put_header(drawing, "P", 32767, 32767);
  put_group(drawing, 32767);
  put_placement(drawing, 11);
  auto began = std::chrono::steady_clock::now();
  scan(drawing);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
  EXPECT_EQ(slot_table().placement_total, 32767u * 32767u);
  EXPECT_EQ(slot_table().slot_qty[11], 32767u * 32767u);

  reset_program_state();
  drawing.clear();
  put_header(drawing, "P", 0, 32767);
  put_definition(drawing, "X", 32767, 1);
  put_entity(drawing, 13, 0, 255);
  EXPECT_EQ(fake.reads_failed, 0);
  std::string out = scan(drawing, true);
  EXPECT_EQ(out.size(), 32767u * 4);
}

// The run ends without a list, and the drawing is not left open behind it.
TEST_F(Scan, HeaderGivenUpClosesTheDrawing) {
  fake.faults.push_back({"PLAN.DWG", 0, 1, -1, host_error_code(failure_cause::device_error)});
  fake.keys = "N";
  EXPECT_EQ(scan(build_drawing(desk_and_lamp())), device_question());
  EXPECT_EQ(status_, exit_drawing_given_up);
  EXPECT_EQ(fake.opens, 1);
  EXPECT_EQ(fake.open_handles, 0);
}

// Every cut of a few drawings, scanned with buffer boundaries in many places,
// must leave what the literal read-by-read walk leaves. One case a drawing
// and a reader, so that each stays short where runs are slow (under Wine).
class EveryTruncation : public Scan,
                        public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(EveryTruncation, MatchesTheLiteralWalk) {
  auto [which, beside] = GetParam();
  std::string whole = odd_counts_drawing();
  if (which == 0) {
    whole = build_drawing({"PLAN",
                           {{1, 2, 2}, {}, {3, 400, 1}},
                           {{"DESK", 1, {{7, 5, 0}, {14, 0, 3}}},
                            {"desk", 2, {{1, 0, 0}}},
                            {"LAMP", 3, {{13, 0, 2}, {7, 0, 0}}},
                            {"", 4, {}}}});
  }
  for (size_t cut = 0; cut <= whole.size(); cut++) {
    std::string drawing = whole.substr(0, cut);
    for (bool dump : {false, true}) {
      reference_result want = reference_scan(drawing, dump);
      ASSERT_TRUE(want.finished);
      for (unsigned long ahead : {default_read_ahead, 13ul, 1ul}) {
        reset_program_state();
        read_ahead_size = ahead;
        read_beside = beside;
        std::string out = scan(drawing, dump);
        SCOPED_TRACE("cut " + std::to_string(cut) + " ahead " + std::to_string(ahead) +
                     reader_name(beside));
        if (beside && ahead == 1 && cut > drawing_header_size) {
          EXPECT_TRUE(read_ahead_elsewhere());
        }
        if (dump) {
          EXPECT_EQ(out, want.dump);
        } else {
          EXPECT_EQ(slot_table().placement_total, want.placement_total);
          EXPECT_EQ(0, std::memcmp(slot_table().slot_qty, want.slot_qty, sizeof want.slot_qty));
          EXPECT_EQ(0,
                    std::memcmp(slot_table().slot_names, want.slot_names, sizeof want.slot_names));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, EveryTruncation,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()));

// Reads that hand over a few bytes at a time, as a pipe's do, end nothing:
// the walks come to what the literal walk comes to.
TEST_F(Scan, ShortReadsMatchTheLiteralWalk) {
  for (const std::string& drawing : {build_drawing({"PLAN",
                                                    {{1, 2, 2}, std::vector<unsigned>(700, 3)},
                                                    {{"DESK", 1, {{7, 5, 0}, {14, 0, 3}}},
                                                     {"LAMP", 3, {{13, 0, 2}, {7, 0, 0}}}}}),
                                     odd_counts_drawing()}) {
    for (bool dump : {false, true}) {
      reference_result want = reference_scan(drawing, dump);
      for (unsigned long limit : {1ul, 7ul, 4000ul}) {
        for (unsigned long ahead : {default_read_ahead, 13ul}) {
          SCOPED_TRACE("limit " + std::to_string(limit) + " ahead " + std::to_string(ahead));
          reset_program_state();
          read_ahead_size = ahead;
          fake.max_transfer = limit;
          std::string out = scan(drawing, dump);
          EXPECT_EQ(status_, exit_completed);
          if (dump) {
            EXPECT_EQ(out, want.dump);
          } else {
            EXPECT_EQ(slot_table().placement_total, want.placement_total);
            EXPECT_EQ(0, std::memcmp(slot_table().slot_qty, want.slot_qty, sizeof want.slot_qty));
          }
        }
      }
    }
  }
}

// A read that fails and is given up has its own effect for each record
// type. The drawing: two groups of two placements, three definitions with
// entities; a bad byte in the record at the given offset fails every read
// that touches it, so a read after a given-up one, which starts where the
// file stands, fails too. Every question is answered N.
struct given_up_case {
  const char* record;
  unsigned long long offset;
  const char* dump;     // what -O writes, prompts left out
  std::uint32_t total;  // placement_total
  int questions;
};

class GivenUpRead : public Scan, public ::testing::WithParamInterface<given_up_case> {};

std::string failure_drawing() {
  // Offsets: header 0, group 187, records 202 214, group 226, records 241
  // 253, definition A 265, entity 286 (kind 7, 4 bytes at 304), entity 308
  // (kind 13, items at 326 330), definition B 334, entity 355, definition C 373.
  return build_drawing({"PLAN",
                        {{1, 1}, {2, 2}},
                        {{"A", 1, {{7, 4, 0}, {13, 0, 2}}}, {"B", 2, {{1, 0, 0}}}, {"C", 3, {}}}});
}

TEST_P(GivenUpRead, HasTheEffectOfItsRecordType) {
  const given_up_case& c = GetParam();
  std::string drawing = failure_drawing();
  ASSERT_EQ(drawing.size(), 394u);
  const std::string prompt = device_question();
  for (unsigned long ahead : {default_read_ahead, 1ul}) {
    for (bool dump : {true, false}) {
      for (bool beside : both_readers) {
        SCOPED_TRACE("ahead " + std::to_string(ahead) + (dump ? " -O" : "") + reader_name(beside));
        reset_program_state();
        read_ahead_size = ahead;
        read_beside = beside;
        fake.faults = {
            {"PLAN.DWG", c.offset, c.offset + 1, -1, host_error_code(failure_cause::device_error)}};
        fake.keys = "N";
        fake.next_key = 0;
        std::string out = scan(drawing, dump);
        EXPECT_EQ(status_, exit_reads_given_up);
        EXPECT_EQ(fake.open_handles, 0);
        if (beside && ahead == 1) {
          EXPECT_TRUE(read_ahead_elsewhere());
        }
        EXPECT_EQ(occurrences(out, prompt), c.questions) << out;
        if (dump) {
          for (size_t at; (at = out.find(prompt)) != std::string::npos;)
            out.erase(at, prompt.size());
          EXPECT_EQ(out, c.dump);
        } else {
          EXPECT_EQ(slot_table().placement_total, c.total);
          EXPECT_NE(out.find(report_heading), std::string::npos);
        }
      }
    }
  }
}

// Trailing data that fails 50 bytes in: the next definition is read from
// where the trailing data began, which the failure left unread, so the filler
// becomes two definitions and the third meets the bad byte. The buffer's
// boundaries must not move that start.
TEST_F(Scan, GivenUpReadResumesWhereItBeganWhateverTheReadAhead) {
  std::string drawing = build_drawing(
      {"PLAN", {}, {{"A", 1, {{7, 100, 0}}}, {"B", 2, {}}, {"C", 3, {}}, {"D", 4, {}}}});
  const std::string prompt = device_question();
  const std::string filler(9, '\xA5');
  for (unsigned long ahead : {default_read_ahead, 1ul, 13ul, 25ul, 40ul}) {
    for (bool beside : both_readers) {
      reset_program_state();
      read_ahead_size = ahead;
      read_beside = beside;
      fake.faults = {{"PLAN.DWG", 276, 277, -1, host_error_code(failure_cause::device_error)}};
      fake.keys = "NNNNN";
      fake.next_key = 0;
      EXPECT_EQ(scan(drawing, true),
                "A\n0\n" + prompt + filler + "\n0\n" + filler + "\n0\n" + prompt)
          << ahead << reader_name(beside);
      EXPECT_EQ(status_, exit_reads_given_up);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, GivenUpRead,
    ::testing::Values(
        // The placement walk ends; the definitions still come, and fail.
        given_up_case{"group", 187, "", 0, 4},
        // The rest of the group is passed over; the next group fails too.
        given_up_case{"record", 202, "", 0, 5},
        // Each definition is passed over and the next one is read.
        given_up_case{"definition", 265, "", 4, 3},
        // The walk of definitions ends.
        given_up_case{"entity", 286, "A\n0\n", 4, 1},
        // The rest of A's entities are passed over; B and C are read, and fail.
        given_up_case{"trailing", 304, "A\n0\n", 4, 3},
        // The next item is read, and then B and C.
        given_up_case{"item", 326, "A\n0\n", 4, 4}),
    [](const ::testing::TestParamInfo<given_up_case>& param) {
      return std::string(param.param.record);
    });

}  // namespace
