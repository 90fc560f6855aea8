/*
 * Drives ask_operator and report_io_failure through a fake host that serves scripted keys, and
 * checks what reaches the captured output. How often the question appears there shows how many
 * keys were refused, so a case pins down both the answer and the repeats. One fixture wires the
 * console to the fake keyboard and the capture; the tests vary the keys, the failure, the name or
 * the console mode.
 */
#include "failure/prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "case_names.h"
#include "fake_host.h"
#include "host_codes.h"
#include "platform/host.h"

namespace {

struct keys_case {
  // Held as a std::string so that a zero byte can be one of the keys.
  std::string keys;
  unsigned char answer;
  // The first question plus one repeat for each key that does not end it: "x1 N" refuses x, 1 and
  // the space, so 4.
  int questions;
};

class Operator : public ::testing::Test {
 protected:
  void SetUp() override {
    console.host = fake.services();
    console.out = out.file();
  }
  fake_host fake;
  output_capture out;
  operator_console console;
};

class Prompt : public Operator, public ::testing::WithParamInterface<keys_case> {};

TEST_P(Prompt, KeysAnswerOrAskAgain) {
  const keys_case& c = GetParam();
  fake.keys = c.keys;
  EXPECT_EQ(ask_operator(&console, "TEXT", "QUESTION?"), c.answer);
  std::string questions;
  for (int i = 0; i < c.questions; i++) questions += "QUESTION?\n";
  // prompt_line adds a newline to each text, so the opening frame "\n\r\n\r" arrives with one more
  // \n.
  EXPECT_EQ(out.take(), "\n\r\n\r\nTEXT\n" + questions + "\n\r\n");
  // Every line goes to the operator's terminal too, when output is redirected.
  EXPECT_EQ(fake.echoed, "\n\r\n\r\nTEXT\n" + questions + "\n\r\n");
}

// The explicit length 3 keeps the keys after the zero byte. "qq" is refused twice and then runs
// dry, so its third question is answered N.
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

// A nonzero code takes its reason from the host's error_reason, and the critical-error record is
// not consulted.
TEST_P(Reason, NamesTheFileAndTheCause) {
  fake.keys = "N";
  EXPECT_EQ(
      report_io_failure(&console, "PLAN.DWG", host_failure{host_error_code(GetParam().cause)}), 0);
  EXPECT_EQ(out.take(),
            std::string("\n\r\n\r\nPLAN.DWG: ") + GetParam().text + "\ntry again [Y/N]?\n\n\r\n");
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

// With neither a code nor the device flag nothing is captured, so the report falls through to
// general_failure_reason, whose wording is fixed here.
TEST_F(Operator, FailureWithoutAnyCodeStillAsks) {
  fake.keys = "Y";
  EXPECT_EQ(report_io_failure(&console, "X", host_failure{}), 1);
  EXPECT_EQ(out.take(), "\n\r\n\r\nX: Unknown error\ntry again [Y/N]?\n\n\r\n");
}

TEST_F(Operator, LongNameIsHeldWhole) {
  fake.keys = "N";
  std::string name(5000, 'n');
  report_io_failure(&console, name.c_str(),
                    host_failure{host_error_code(failure_cause::not_found)});
  EXPECT_NE(out.take().find(name + ": No such file or directory\n"), std::string::npos);
}

// A host hands an extended key over whole; the question takes it as DOS gave
// it, a zero byte and then the code, each a key that asks again.
int up_arrow_then_y(const host_services*) {
  // Static because the count must outlast the call: the first call gives the extended key, later
  // ones 'y'.
  static int calls = 0;
  return calls++ == 0 ? (extended_key | 72) : 'y';
}

TEST_F(Operator, ExtendedKeyIsTwoKeysThatAskAgain) {
  host_services keyboard = *fake.services();
  keyboard.read_key = up_arrow_then_y;
  console.host = &keyboard;
  EXPECT_EQ(ask_operator(&console, "TEXT", "Q?"), 1);
  // Three questions from two host reads: the zero byte, then 72 out of pending_key, are refused
  // before 'y' answers.
  EXPECT_EQ(out.take(), "\n\r\n\r\nTEXT\nQ?\nQ?\nQ?\n\n\r\n");
  EXPECT_EQ(console.pending_key, -1);
}

}  // namespace

namespace {

// With data on standard output, the question goes to the console alone.
TEST_F(Operator, ConsoleOnlyKeepsStandardOutputClean) {
  console.console_only = true;
  fake.keys = "xn";
  EXPECT_EQ(ask_operator(&console, "TEXT", "Q?"), 0);
  EXPECT_EQ(out.take(), "");
  EXPECT_EQ(fake.console, "\n\r\n\r\nTEXT\nQ?\nQ?\n\n\r\n");
  EXPECT_EQ(fake.echoed, "") << "nothing to echo: the console has it already";
}

}  // namespace
