#include "failure/prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "case_names.h"
#include "fake_host.h"
#include "platform/host.h"
#include "tarveld/tables.h"

namespace {

struct keys_case {
  std::string keys;
  unsigned char answer;
  int questions;
};

class Operator : public ::testing::Test {
 protected:
  void SetUp() override {
    install_fake_host();
    reset_program_state();
  }
  void TearDown() override { remove_fake_host(); }
};

class Prompt : public Operator, public ::testing::WithParamInterface<keys_case> {};

TEST_P(Prompt, KeysAnswerOrAskAgain) {
  const keys_case& c = GetParam();
  fake.keys = c.keys;
  output_capture out;
  unsigned char answer = 7;
  ask_operator("TEXT", "QUESTION?", &answer);
  EXPECT_EQ(answer, c.answer);
  std::string questions;
  for (int i = 0; i < c.questions; i++) questions += "QUESTION?\n";
  EXPECT_EQ(out.take(), "\n\r\n\r\nTEXT\n" + questions + "\n\r\n");
  // Every line goes to the operator's terminal too, when output is redirected.
  EXPECT_EQ(fake.echoed, "\n\r\n\r\nTEXT\n" + questions + "\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, Prompt,
                         ::testing::Values(keys_case{"y", 1, 1}, keys_case{"Y", 1, 1},
                                           keys_case{"n", 0, 1}, keys_case{"N", 0, 1},
                                           keys_case{"\r", 0, 1}, keys_case{"\x1b", 0, 1},
                                           keys_case{"x1 N", 0, 4},
                                           keys_case{std::string("\0Hy", 3), 1, 3},
                                           // No key can come any more: the answer is N, asked once.
                                           keys_case{"", 0, 1}, keys_case{"qq", 0, 3}),
                         row_name());

struct reason_case {
  failure_cause cause;
  const char* text;
};

class Reason : public Operator, public ::testing::WithParamInterface<reason_case> {};

TEST_P(Reason, NamesTheFileAndTheCause) {
  fake.keys = "N";
  output_capture out;
  record_io_error(host_error_code(GetParam().cause));
  report_io_failure("PLAN.DWG");
  EXPECT_EQ(out.take(),
            std::string("\n\r\n\r\nPLAN.DWG: ") + GetParam().text + "\ntry again [Y/N]?\n\n\r\n");
  EXPECT_EQ(retry_flag, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Reason,
    ::testing::Values(reason_case{failure_cause::not_found, "No such file or directory"},
                      reason_case{failure_cause::too_many_open, "Too many open files"},
                      reason_case{failure_cause::access_denied, "Permission denied"},
                      reason_case{failure_cause::bad_handle, "Bad file number"},
                      reason_case{failure_cause::invalid_drive, "Cross-device link"},
                      reason_case{failure_cause::range, "Result too large"}),
    row_name());

TEST_F(Operator, FailureWithoutAnyCodeStillAsks) {
  fake.keys = "Y";
  output_capture out;
  io_error_code = 0;
  retry_flag = 0;
  report_io_failure("X");
  EXPECT_EQ(retry_flag, 1);
  EXPECT_EQ(out.take(), "\n\r\n\r\nX: Unknown error\ntry again [Y/N]?\n\n\r\n");
}

TEST_F(Operator, LongNameIsHeldWhole) {
  fake.keys = "N";
  output_capture out;
  record_io_error(host_error_code(failure_cause::not_found));
  std::string name(5000, 'n');
  report_io_failure(name.c_str());
  EXPECT_NE(out.take().find(name + ": No such file or directory\n"), std::string::npos);
}

}  // namespace
