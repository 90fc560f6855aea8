// Faults injected through the host: every record of the scan's failure
// table, the open and the header, each answered N, Y-Y-N and Y-Y with the
// device healed; then a sweep in the manner of SQLite's fault tests, which
// fails read call 1, 2, 3, ... of a run until a run meets no fault. Every run
// must end in success or in the one failure that reading record by record
// gives, with the whole standard output, the slot table and the exit status
// of that reading, and no handle left open.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_file.h"
#include "drawing_builder.h"
#include "driver/run.h"
#include "fake_host.h"
#include "host_codes.h"
#include "platform/host.h"
#include "program.h"
#include "reference_scan.h"
#include "report/price.h"
#include "report/report.h"
#include "tarveld/names.h"

namespace {

std::string sweep_question(const std::string& text) {
  return "\n\r\n\r\n" + text + "\ntry again [Y/N]?\n\n\r\n";
}

// The host's own text for a device failure ("Input/output error" on POSIX).
std::string device_reason() {
  return platform_reason(host_error_code(failure_cause::device_error));
}

std::string sweep_device_question() {
  return sweep_question("Drawing File: " + device_reason());
}

// Offsets: header 0, group 187, records 202 214, group 226, records 241 253,
// definition A 265, entity 286 (kind 7, 4 bytes at 304), entity 308 (kind 13,
// items at 326 330), definition B 334, entity 355, definition C 373, end 394.
std::string sweep_failure_drawing() {
  return build_drawing({"PLAN",
                        {{1, 1}, {2, 2}},
                        {{"A", 1, {{7, 4, 0}, {13, 0, 2}}}, {"B", 2, {{1, 0, 0}}}, {"C", 3, {}}}});
}

const std::string clean_dump = "A\n0\nB\n0\nC\n0\n";
const std::string clean_list =
    "\n\nDrawing: PLAN"
    "\n\nQuan.  Item      Unit Cost   Total\n-----  --------  ---------   ---------"
    "\n    2         A       1.50        3.00"
    "\n    2         B       2.00        4.00"
    "\n--------------------------------------"
    "\nGrand Total:                      7.00\n";

const unsigned long read_ahead_sizes[] = {default_read_ahead, 13, 1};

class FaultRun : public ::testing::Test {
 protected:
  // A fresh program and a fresh host holding the drawing as PLAN.DWG, with
  // the prices of A, B and C loaded. Faults and keys are set after this.
  // The fake's files are not regular files, so that the drawing is read on
  // the walk's thread alone and read calls keep the numbers the sweep gives
  // them.
  void start(const std::string& drawing, unsigned long ahead) {
    run_.reset();
    fake.reset();
    out_.reset(new output_capture());
    run_.reset(new bill_run({fake.services(), out_->file(), ahead}));
    fake.files["PLAN.DWG"] = drawing;
    const char* names[] = {"A", "B", "C"};
    const double costs[] = {1.5, 2.0, 4.0};
    cost_table_t& cost_table = run_->costs.legacy;
    for (int i = 0; i < 3; i++) {
      copy_name(cost_table.cost_names[i], names[i]);
      cost_table.cost_values[i] = costs[i];
    }
    cost_table.cost_count = 3;
  }

  std::string scan(bool dump) {
    run_->options.dump_names_only = dump;
    status_ = scan_drawing(run_.get(), "PLAN.DWG");
    return out_->take_new();
  }

  // What the report writes from the slot table as the scan left it.
  std::string report_now() {
    output_capture out;
    // The bill views the objects' names: they live as long as it does.
    large_vector<counted_object> objects = counted_slots(slot_table());
    bill list = price_objects(objects, legacy_costs(run_->costs.legacy), "",
                              name_encoding::dos_code_page, true);
    print_cost_report(out.file(), list);
    return out.take();
  }
  slot_table_t& slot_table() { return run_->tables.legacy.slots; }

  // The run must have left what the record-by-record reading leaves.
  void expect_as_read_by_record(const std::string& out, const reference_result& want, bool dump) {
    ASSERT_TRUE(want.finished);
    EXPECT_EQ(fake.open_handles, 0);
    EXPECT_EQ(fake.reads_of_closed_handles, 0);
    if (want.header_given_up) {
      EXPECT_EQ(out, want.out);
      EXPECT_EQ(status_, exit_drawing_given_up);
      EXPECT_EQ(slot_table().placement_total, 0u);
      return;
    }
    EXPECT_EQ(status_, want.read_given_up ? exit_reads_given_up : exit_completed);
    EXPECT_EQ(slot_table().placement_total, want.placement_total);
    EXPECT_EQ(0, std::memcmp(slot_table().slot_qty, want.slot_qty, sizeof want.slot_qty));
    EXPECT_EQ(0, std::memcmp(slot_table().slot_names, want.slot_names, sizeof want.slot_names));
    EXPECT_EQ(out, dump ? want.out : want.out + report_now());
  }

  fake_host fake;
  std::unique_ptr<output_capture> out_;
  std::unique_ptr<bill_run> run_;
  exit_status status_ = exit_completed;
};

// One bad byte in a record, given up or retried. The byte is the last of its
// record, so that with a small read-ahead the record's first bytes are
// already buffered when its failure is met.
struct record_case {
  const char* record;
  unsigned long long bad_byte;
  const char* dump_before;  // what -O writes before the first question
};

// The operator's part: the keys, and after how many keys the device heals.
struct answer_case {
  const char* name;
  const char* keys;
  int questions;
  bool retried;  // the last answer was Y: the read went through
};

const answer_case answer_cases[] = {
    {"N", "N", 1, false},
    {"YYN", "YYN", 3, false},
    {"YY_healed", "YY", 2, true},
};

class RecordFault : public FaultRun, public ::testing::WithParamInterface<record_case> {};

TEST_P(RecordFault, IsAskedWhereItsRecordIsRead) {
  const record_case& c = GetParam();
  std::string drawing = sweep_failure_drawing();
  ASSERT_EQ(drawing.size(), 394u);
  for (const answer_case& a : answer_cases) {
    for (unsigned long ahead : read_ahead_sizes) {
      // Read ahead on a thread of its own, too: the thread meets the fault
      // sooner than the walk would, and it must be asked just the same.
      for (int run = 0; run < 4; run++) {
        bool dump = run % 2 == 0;
        bool beside = run >= 2;
        SCOPED_TRACE(std::string(a.name) + " ahead " + std::to_string(ahead) + (dump ? " -O" : "") +
                     (beside ? " read beside" : ""));
        start(drawing, ahead);
        fake.regular_files = beside;
        fake.faults = {{"PLAN.DWG", c.bad_byte, c.bad_byte + 1, -1,
                        host_error_code(failure_cause::device_error)}};
        fake.keys = a.keys;
        fake.heal_after_keys = std::strlen(a.keys);
        std::string out = scan(dump);

        // The questions come together, at the point where the record is read.
        std::string before = dump ? c.dump_before : "\n\nDrawing: PLAN";
        std::string asked;
        for (int q = 0; q < a.questions; q++) asked += sweep_device_question();
        ASSERT_EQ(out.substr(0, before.size() + asked.size()), before + asked);
        EXPECT_EQ(occurrences(out, "try again"), a.questions);
        EXPECT_EQ(fake.open_handles, 0);
        if (a.retried) {
          // Healed before the last answer: as if nothing had failed.
          std::string clean = dump ? clean_dump : clean_list;
          EXPECT_EQ(out, before + asked + clean.substr(before.size()));
          EXPECT_EQ(status_, exit_completed);
          EXPECT_EQ(slot_table().slot_qty[1], 2u);
          EXPECT_EQ(slot_table().slot_qty[2], 2u);
          EXPECT_EQ(slot_table().placement_total, 4u);
        } else {
          EXPECT_EQ(status_, exit_reads_given_up);
        }

        // What follows a read given up depends on where the file then stands:
        // where the failed read began, as if each record were its own read.
        reference_faults plan;
        int answers_left = a.questions;
        plan.fails = [&](int, int, const reference_read& r) {
          if (answers_left == 0 || !(r.from <= c.bad_byte && c.bad_byte < r.to)) return false;
          answers_left--;
          return true;
        };
        plan.answers = a.keys;
        plan.reason = device_reason();
        expect_as_read_by_record(out, reference_scan(drawing, dump, 5000000, &plan), dump);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordFault,
    ::testing::Values(record_case{"group", 201, ""}, record_case{"record", 213, ""},
                      record_case{"definition", 285, ""}, record_case{"entity", 303, "A\n0\n"},
                      record_case{"trailing", 307, "A\n0\n"}, record_case{"item", 329, "A\n0\n"}),
    [](const ::testing::TestParamInfo<record_case>& param) {
      return std::string(param.param.record);
    });

TEST_F(FaultRun, FailedOpenIsAskedByTheDrawingsName) {
  for (const answer_case& a : answer_cases) {
    for (bool dump : {true, false}) {
      SCOPED_TRACE(std::string(a.name) + (dump ? " -O" : ""));
      start(sweep_failure_drawing(), default_read_ahead);
      fake.open_failures["PLAN.DWG"] = host_error_code(failure_cause::device_error);
      fake.keys = a.keys;
      fake.heal_after_keys = std::strlen(a.keys);
      std::string out = scan(dump);
      std::string asked;
      for (int q = 0; q < a.questions; q++) asked += sweep_question("PLAN.DWG: " + device_reason());
      EXPECT_EQ(fake.opens, a.questions + (a.retried ? 1 : 0));
      EXPECT_EQ(fake.open_handles, 0);
      if (a.retried) {
        EXPECT_EQ(out, asked + (dump ? clean_dump : clean_list));
        EXPECT_EQ(status_, exit_completed);
        EXPECT_EQ(slot_table().placement_total, 4u);
      } else {
        EXPECT_EQ(out, asked);
        EXPECT_EQ(status_, exit_drawing_given_up);
        EXPECT_EQ(fake.read_sizes.size(), 0u);
        EXPECT_EQ(slot_table().placement_total, 0u);
      }
    }
  }
}

TEST_F(FaultRun, FailedHeaderEndsTheRunWithTheFileClosed) {
  for (const answer_case& a : answer_cases) {
    for (unsigned long ahead : read_ahead_sizes) {
      for (bool dump : {true, false}) {
        SCOPED_TRACE(std::string(a.name) + " ahead " + std::to_string(ahead) + (dump ? " -O" : ""));
        start(sweep_failure_drawing(), ahead);
        fake.faults = {{"PLAN.DWG", 186, 187, -1, host_error_code(failure_cause::device_error)}};
        fake.keys = a.keys;
        fake.heal_after_keys = std::strlen(a.keys);
        std::string out = scan(dump);
        std::string asked;
        for (int q = 0; q < a.questions; q++) asked += sweep_device_question();
        EXPECT_EQ(fake.open_handles, 0);
        EXPECT_EQ(fake.opens, 1);
        if (a.retried) {
          EXPECT_EQ(out, asked + (dump ? clean_dump : clean_list));
          EXPECT_EQ(status_, exit_completed);
        } else {
          // No "Drawing:" line, no walks, no report.
          EXPECT_EQ(out, asked);
          EXPECT_EQ(status_, exit_drawing_given_up);
          EXPECT_EQ(slot_table().placement_total, 0u);
          EXPECT_EQ(slot_table().slot_names[1][0], '\0');
        }
      }
    }
  }
}

// The sweep's ways of failing: the armed call and the calls after it, until
// so many have failed (-1: the device dies there); and the keys given.
struct sweep_case {
  const char* name;
  int failures;
  const char* keys;  // then the end of input, which answers N
};

class FaultSweep : public FaultRun, public ::testing::WithParamInterface<sweep_case> {};

// A drawing beyond one default read-ahead, so that bulk reads follow one
// another there too.
std::string large_drawing() {
  return build_drawing({"LARGE",
                        {std::vector<unsigned>(12000, 1), std::vector<unsigned>(12000, 2)},
                        {{"A", 1, {{7, 200, 0}, {13, 0, 255}}}, {"B", 2, {}}}});
}

TEST_P(FaultSweep, EveryReadCallFailedInTurn) {
  const sweep_case& c = GetParam();
  std::string padded = sweep_failure_drawing();
  put_filler(padded, 3000);  // never needed: a failure there must never be met
  struct sweep_drawing {
    std::string bytes;
    std::vector<unsigned long> aheads;
  };
  const sweep_drawing drawings[] = {
      {sweep_failure_drawing(), {default_read_ahead, 13, 1}},
      {padded, {default_read_ahead, 13, 1}},
      {large_drawing(), {default_read_ahead}},
  };
  for (const sweep_drawing& d : drawings) {
    reference_faults none;
    reference_result clean_list_walk = reference_scan(d.bytes, false, 5000000, &none);
    unsigned long long last_needed = clean_list_walk.reads.back().to;
    for (unsigned long ahead : d.aheads) {
      for (bool dump : {true, false}) {
        start(d.bytes, ahead);
        std::string clean = scan(dump);
        unsigned long calls = fake.read_sizes.size();
        bool met_no_fault = false;
        for (unsigned long call = 1; call <= calls + 1 && !met_no_fault; call++) {
          SCOPED_TRACE("call " + std::to_string(call) + " ahead " + std::to_string(ahead) +
                       (dump ? " -O" : "") + " size " + std::to_string(d.bytes.size()));
          start(d.bytes, ahead);
          fake.fail_read_call = call;
          fake.fail_read_times = c.failures;
          fake.fail_read_code = host_error_code(failure_cause::device_error);
          fake.keys = c.keys;
          std::string out = scan(dump);
          if (fake.reads_failed == 0) {
            met_no_fault = true;
            EXPECT_EQ(call, calls + 1) << "a call of the run without faults was not made";
            EXPECT_EQ(out, clean);
            EXPECT_EQ(status_, exit_completed);
            EXPECT_EQ(fake.open_handles, 0);
            continue;
          }
          // Until a read fails every read is a bulk read, and a failed bulk
          // read is nobody's failure: the record's own read comes next.
          const failed_read& first = fake.failed_reads[0];
          ASSERT_EQ(first.count, ahead);
          unsigned long long bad = first.from;
          ASSERT_LT(bad, last_needed) << "read past the last byte needed";
          // In the record-by-record reading, the next failures (all but the
          // bulk read's) go to the reads that need a byte from there on;
          // bytes before it were read and stay buffered.
          int left = c.failures < 0 ? -1 : c.failures - 1;
          reference_faults plan;
          plan.answers = c.keys;
          plan.reason = device_reason();
          plan.fails = [&](int, int, const reference_read& r) {
            if (left == 0 || r.from == r.to || r.to <= bad) return false;
            if (left > 0) left--;
            return true;
          };
          expect_as_read_by_record(out, reference_scan(d.bytes, dump, 5000000, &plan), dump);
          if (::testing::Test::HasFailure()) return;
        }
        EXPECT_TRUE(met_no_fault) << "the sweep never ended";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, FaultSweep,
                         ::testing::Values(sweep_case{"once", 1, ""}, sweep_case{"twice_Y", 2, "Y"},
                                           sweep_case{"twice_N", 2, "N"},
                                           sweep_case{"thrice_NN", 3, "NN"},
                                           sweep_case{"thrice_YN", 3, "YN"},
                                           sweep_case{"for_good_N", -1, ""},
                                           sweep_case{"for_good_YYN", -1, "YYN"}),
                         [](const ::testing::TestParamInfo<sweep_case>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
