#include "failure/critical.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "case_names.h"
#include "failure/prompt.h"
#include "fake_host.h"
#include "platform/host.h"
#include "tarveld/tables.h"

namespace {

class Critical : public ::testing::Test {
 protected:
  void SetUp() override {
    install_fake_host();
    reset_program_state();
    install_critical_handler();
  }
  void TearDown() override { remove_fake_host(); }
};

struct capture_case {
  unsigned char ah, al, di;
  const char* text;
};

class CriticalText : public Critical, public ::testing::WithParamInterface<capture_case> {};

TEST_P(CriticalText, NamesTheFailure) {
  const capture_case& c = GetParam();
  capture_critical_error(c.ah, c.al, c.di);
  char area[critical_text_size];
  std::memset(area, 0x7F, sizeof area);
  critical_error_text(critical_error_state.crit_code, area);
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
  EXPECT_EQ(take_critical_pending(), 0);
  capture_critical_error(0, 0, 2);
  EXPECT_EQ(take_critical_pending(), 1);
  EXPECT_EQ(take_critical_pending(), 0);
}

TEST_F(Critical, SecondCaptureOverwritesTheFirst) {
  capture_critical_error(0x00, 0, 2);
  capture_critical_error(0x01, 1, 0);
  char area[critical_text_size];
  critical_error_text(critical_error_state.crit_code, area);
  EXPECT_STREQ(area, "write protect writing, driveB");
}

// A failure that left no error code is described from the record; one with
// a code names the file and leaves the record pending.
TEST_F(Critical, FailureReportPrefersTheErrorCode) {
  output_capture out;
  capture_critical_error(0x00, 0, 2);
  io_error_code = 0;
  fake.keys = "yN";
  report_io_failure("PLAN.DWG");
  EXPECT_EQ(retry_flag, 1);
  record_io_error(host_error_code(failure_cause::not_found));
  capture_critical_error(0x00, 0, 2);
  report_io_failure("PLAN.DWG");
  EXPECT_EQ(retry_flag, 0);
  EXPECT_EQ(out.take(),
            "\n\r\n\r\ndrive not ready reading, driveA\ntry again [Y/N]?\n\n\r\n"
            "\n\r\n\r\nPLAN.DWG: No such file or directory\ntry again [Y/N]?\n\n\r\n");
  EXPECT_EQ(take_critical_pending(), 1);
}

}  // namespace
