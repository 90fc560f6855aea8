#include "failure/critical.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "case_names.h"
#include "failure/prompt.h"
#include "fake_host.h"
#include "host_codes.h"
#include "platform/host.h"

namespace {

class Critical : public ::testing::Test {
 protected:
  fake_host fake;
  void SetUp() override {
    console.host = fake.services();
    console.out = out.file();
    clear_critical_record(&record());
  }
  critical_error_state_t& record() { return record_; }
  output_capture out;
  operator_console console;
  critical_error_state_t record_ = {};
};

struct capture_case {
  unsigned char ah, al, di;
  const char* text;
};

class CriticalText : public Critical, public ::testing::WithParamInterface<capture_case> {};

TEST_P(CriticalText, NamesTheFailure) {
  const capture_case& c = GetParam();
  capture_critical_error(&record(), c.ah, c.al, c.di);
  char area[critical_text_size];
  std::memset(area, 0x7F, sizeof area);
  critical_error_text(record(), record().crit_code, area);
  EXPECT_EQ(std::string(area), c.text);
  EXPECT_LT(std::strlen(area), static_cast<size_t>(critical_text_size));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CriticalText,
    ::testing::Values(capture_case{0x00, 0, 2, "drive not ready reading, driveA"},
                      capture_case{0x01, 1, 0, "write protect writing, driveB"},
                      capture_case{0x80, 0, 9, "printer out of paper"},
                      capture_case{0x81, 3, 10, "device write error"},
                      capture_case{0x00, 2, 4, "CRC error reading, driveC"},
                      capture_case{0x00, 15, 8, "sector not found reading, driveP"},
                      // Only the low four bits of AL name the drive.
                      capture_case{0x00, 0x12, 6, "seek error reading, driveC"},
                      capture_case{0x3E, 0, 12, "general failure reading, driveA"},
                      // The longest text of the table fits with room to spare.
                      capture_case{0x01, 15, 9, "printer out of paper writing, driveP"},
                      // A code beyond the table is never looked up in it.
                      capture_case{0x00, 0, 13, "critical error reading, driveA"},
                      capture_case{0x80, 0, 255, "critical error"}),
    row_name());

TEST_F(Critical, TakeReportsEachCaptureOnce) {
  EXPECT_EQ(take_critical_pending(&record()), 0);
  capture_critical_error(&record(), 0, 0, 2);
  EXPECT_EQ(take_critical_pending(&record()), 1);
  EXPECT_EQ(take_critical_pending(&record()), 0);
}

TEST_F(Critical, SecondCaptureOverwritesTheFirst) {
  capture_critical_error(&record(), 0x00, 0, 2);
  capture_critical_error(&record(), 0x01, 1, 0);
  char area[critical_text_size];
  critical_error_text(record(), record().crit_code, area);
  EXPECT_STREQ(area, "write protect writing, driveB");
}

// A device failure, which left no error code, is described from its record;
// one that carries a code as well names the file by the code. The record
// lives for its report alone: a later failure that left neither finds
// nothing pending.
TEST_F(Critical, FailureReportPrefersTheErrorCode) {
  host_failure device;
  device.device = true;
  device.di_low = 2;
  host_failure both = device;
  both.code = host_error_code(failure_cause::not_found);
  fake.keys = "yNn";
  EXPECT_EQ(report_io_failure(&console, "PLAN.DWG", device), 1);
  EXPECT_EQ(report_io_failure(&console, "PLAN.DWG", both), 0);
  EXPECT_EQ(report_io_failure(&console, "PLAN.DWG", host_failure{}), 0);
  EXPECT_EQ(out.take(),
            "\n\r\n\r\ndrive not ready reading, driveA\ntry again [Y/N]?\n\n\r\n"
            "\n\r\n\r\nPLAN.DWG: No such file or directory\ntry again [Y/N]?\n\n\r\n"
            "\n\r\n\r\nPLAN.DWG: " +
                std::string(general_failure_reason) + "\ntry again [Y/N]?\n\n\r\n");
}

// A device failure that the host hands back is captured as it is reported.
TEST_F(Critical, DeviceFailureIsCapturedAndNamed) {
  host_failure failure;
  failure.device = true;
  failure.ah = 0x01;
  failure.al = 1;
  failure.di_low = 0;
  fake.keys = "nn";
  EXPECT_EQ(report_io_failure(&console, "B:OUT.LST", failure), 0);
  EXPECT_EQ(out.take_new(), "\n\r\n\r\nwrite protect writing, driveB\ntry again [Y/N]?\n\n\r\n");
  // The report took it: the next failure without a code is not described by it.
  EXPECT_EQ(report_io_failure(&console, "B:OUT.LST", host_failure{}), 0);
  EXPECT_EQ(out.take_new(), "\n\r\n\r\nB:OUT.LST: " + std::string(general_failure_reason) +
                                "\ntry again [Y/N]?\n\n\r\n")
      << "the report took it";
}

}  // namespace
