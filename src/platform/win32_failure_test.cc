/*
 * Checks the path from a failed Win32 call to the text that the operator reads. One table turns
 * paths into drives or non-disk places, another turns codes into classic reason texts. Between
 * them, codes planted in the fake host travel through drawing_open or guarded_read, become a
 * device failure or a plain error code, and come out in the captured console output. The write
 * direction is checked by calling win32_failure directly and passing its register values to the
 * critical-error capture.
 */
#include "platform/win32_failure.h"

#include <gtest/gtest.h>

#include <string>

#include "case_names.h"
#include "drawing/drawing_file.h"
#include "drawing/guarded_read.h"
#include "failure/critical.h"
#include "failure/prompt.h"
#include "fake_host.h"
#include "platform/host.h"

namespace {

// Joins a fake host, an output capture and a console for each test. SetUp must run before a
// drawing is opened, since it gives the console its host and output and switches the fake's
// critical errors to Win32 codes. TearDown expects no open handle, so a test that opens a drawing
// successfully has to close it, while a failed open must leave nothing behind.
class Win32Failure : public ::testing::Test {
 protected:
  fake_host fake;
  void SetUp() override {
    console.host = fake.services();
    console.out = out.file();
    fake.critical.win32_codes = true;
  }
  void TearDown() override { EXPECT_EQ(fake.open_handles, 0); }
  output_capture out;
  operator_console console;
};

// The drive is an int, not the unsigned char of failure_place, so that -1 can stand beside the
// numbers from 0 (A) to 25 (Z).
struct place_case {
  const char* path;
  int drive;  // -1: no drive is named
};

class PlaceOfPath : public ::testing::TestWithParam<place_case> {};

TEST_P(PlaceOfPath, NamesTheDriveOrNone) {
  const place_case& c = GetParam();
  // No path in the table names D: itself, so a result of 3 can only come from the current
  // directory.
  failure_place current_directory = {3, false};  // D:
  failure_place p = win32_place_of(c.path, current_directory);
  // Where no drive is named, only non_disk is compared: the drive number means nothing then.
  if (c.drive < 0) {
    EXPECT_EQ(p.non_disk, 1) << c.path;
  } else {
    EXPECT_EQ(p.non_disk, 0) << c.path;
    EXPECT_EQ(p.drive, c.drive) << c.path;
  }
}

// The device rows follow the trimming in names_device: "LPT1 .DWG" stops at the dot with five
// characters, loses the blank and matches LPT1 with four. "COM10" keeps five characters and "LPT"
// three, and no device name of those lengths matches. "NUL:" has no drive letter, as its second
// character is not a colon, so its colon ends the device name instead.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaceOfPath,
    ::testing::Values(place_case{"A:PLAN.DWG", 0}, place_case{"b:\\plans\\PLAN.DWG", 1},
                      place_case{"Z:/plans/PLAN.DWG", 25},
                      // Relative and rooted paths are on the current drive.
                      place_case{"PLAN.DWG", 3}, place_case{"\\plans\\PLAN.DWG", 3},
                      place_case{"plans/PLAN.DWG", 3}, place_case{"", 3},
                      place_case{"\\\\?\\C:\\plans\\PLAN.DWG", 2}, place_case{"\\\\.\\E:", 4},
                      // Network shares and volumes have no letter.
                      place_case{"\\\\server\\share\\PLAN.DWG", -1},
                      place_case{"//server/share/PLAN.DWG", -1},
                      place_case{"\\\\?\\UNC\\server\\share\\PLAN.DWG", -1},
                      place_case{"\\\\?\\Volume{0}\\PLAN.DWG", -1},
                      // Devices, in any directory and with any extension.
                      place_case{"\\\\.\\COM1", -1}, place_case{"PRN", -1},
                      place_case{"lpt1.dwg", -1}, place_case{"C:\\plans\\COM2", -1},
                      place_case{"A:aux", -1}, place_case{"NUL:", -1}, place_case{"LPT1 .DWG", -1},
                      place_case{"CONOUT$", -1},
                      // Names that only begin like a device are files.
                      place_case{"C:\\CONFIG.SYS", 2}, place_case{"COM10", 3},
                      place_case{"PRNT.DWG", 3}, place_case{"LPT", 3},
                      // The letter of a long path names its drive, device names or not.
                      place_case{"\\\\?\\C:\\plans\\PRN", 2}),
    row_name());

// One failure: the code that the fake returns, the path that the drawing is opened by, and the
// text expected between the blank lines and the retry question.
struct win32_capture_case {
  unsigned long code;
  const char* path;
  const char* text;  // the whole failure text
};

// Covers each code from 19 to 31, so a shift in the order of the critical-error texts shows up at
// once. Drive letters appear only for places on a disk; the printer, port and share rows expect
// the bare text. P is drive 15, the last that fits in four bits; Q is 16, whose low four bits are
// 0, and so reads as A.
const win32_capture_case capture_cases[] = {
    {19, "B:\\PLAN.DWG", "write protect reading, driveB"},
    {20, "A:PLAN.DWG", "invalid drive reading, driveA"},
    {21, "A:PLAN.DWG", "drive not ready reading, driveA"},
    {22, "PLAN.DWG", "unknown command reading, driveC"},
    {23, "\\PLAN.DWG", "CRC error reading, driveC"},
    {24, "D:PLAN.DWG", "DOS error reading, driveD"},
    {25, "\\\\?\\E:\\PLAN.DWG", "seek error reading, driveE"},
    {26, "a:plan.dwg", "unknown media reading, driveA"},
    {27, "P:PLAN.DWG", "sector not found reading, driveP"},
    {28, "PRN", "printer out of paper"},
    {29, "LPT1.DWG", "device write error"},
    {30, "\\\\.\\COM1", "device read error"},
    {31, "\\\\server\\share\\PLAN.DWG", "general failure"},
    // Only four bits name the drive, as on DOS.
    {21, "Q:PLAN.DWG", "drive not ready reading, driveA"},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one in Win32Failure.
class Capture : public Win32Failure, public ::testing::WithParamInterface<win32_capture_case> {};

// A device-level failure of an open is the critical error, with no error
// code: the text names the device's failure, not the file.
TEST_P(Capture, FailedOpenIsTheCriticalError) {
  const win32_capture_case& c = GetParam();
  fake.open_failures[c.path] = static_cast<int>(c.code);
  // One N for each of the two reports below; a report answered with N returns 0.
  fake.keys = "NN";
  drawing_file f;
  EXPECT_EQ(drawing_open(&f, console.host, c.path), 0);
  EXPECT_EQ(f.last_failure.code, 0);
  EXPECT_TRUE(f.last_failure.device);
  EXPECT_EQ(report_io_failure(&console, c.path, f.last_failure), 0);
  EXPECT_EQ(out.take_new(), std::string("\n\r\n\r\n") + c.text + "\ntry again [Y/N]?\n\n\r\n");
  // An empty failure carries neither a device nor a code. Had the first report left its record in
  // place, the device's text would appear again here instead of the path and the general reason.
  EXPECT_EQ(report_io_failure(&console, c.path, host_failure{}), 0);
  EXPECT_EQ(out.take_new(), std::string("\n\r\n\r\n") + c.path + ": " + general_failure_reason +
                                "\ntry again [Y/N]?\n\n\r\n")
      << "the report takes the record";
}

// The same codes from a read of the open drawing: the place is the one
// that the file was opened by, whatever an earlier failure left.
TEST_P(Capture, FailedReadIsTheCriticalError) {
  const win32_capture_case& c = GetParam();
  fake.files[c.path] = std::string(200, 'x');
  fake.faults.push_back({c.path, 10, 11, -1, static_cast<int>(c.code)});
  fake.open_failures["OTHER.DWG"] = static_cast<int>(win32_file_not_found);
  drawing_file f;
  // Leaves a plain file-not-found failure in f before the same object is opened again, so that
  // stale state would show in the texts below.
  EXPECT_EQ(drawing_open(&f, console.host, "OTHER.DWG"), 0);
  // Y repeats the read, which fails again, and N gives up: the same question is therefore expected
  // twice in the output.
  fake.keys = "YN";
  ASSERT_EQ(drawing_open(&f, console.host, c.path), 1);
  unsigned char record[12];
  EXPECT_EQ(guarded_read(&console, &f, record, 12), read_outcome::given_up);
  drawing_close(&f);
  std::string question = std::string("\n\r\n\r\n") + c.text + "\ntry again [Y/N]?\n\n\r\n";
  EXPECT_EQ(out.take(), question + question);
}

INSTANTIATE_TEST_SUITE_P(Table, Capture, ::testing::ValuesIn(capture_cases), row_name());

// Codes next to the device-level ones are plain error codes.
TEST_F(Win32Failure, CodesOutsideTheDeviceRangeStayErrorCodes) {
  // 18 and 32 lie just outside both ends of the range 19 to 31. 1117 is an I/O device error by
  // name, yet it too stays a plain code.
  for (unsigned long code : {18ul, 32ul, 2ul, 1117ul}) {
    fake.open_failures["A:PLAN.DWG"] = static_cast<int>(code);
    drawing_file f;
    EXPECT_EQ(drawing_open(&f, console.host, "A:PLAN.DWG"), 0);
    EXPECT_EQ(f.last_failure.code, static_cast<int>(code));
    EXPECT_FALSE(f.last_failure.device) << code;
  }
}

// For code 19 on B: the failure holds ah 1 (writing, disk), al 1 (drive B) and di_low 0. For code
// 28 on LPT1 it holds ah 0x81, as the non-disk bit joins the writing bit, and di_low 9, whose text
// names neither direction nor drive.
TEST_F(Win32Failure, WriteSetsTheWritingBit) {
  critical_error_state_t record = {};
  host_failure f = win32_failure(19, win32_place_of("B:OUT.LST", {2, false}), true);
  EXPECT_EQ(f.code, 0);
  capture_critical_error(&record, f.ah, f.al, f.di_low);
  char area[critical_text_size];
  critical_error_text(record, record.crit_code, area);
  EXPECT_STREQ(area, "write protect writing, driveB");
  f = win32_failure(28, win32_place_of("LPT1", {2, false}), true);
  capture_critical_error(&record, f.ah, f.al, f.di_low);
  critical_error_text(record, record.crit_code, area);
  EXPECT_STREQ(area, "printer out of paper");
}

struct win32_reason_case {
  unsigned long code;
  const char* text;  // null: the system's own message
};

class ClassicReason : public ::testing::TestWithParam<win32_reason_case> {};

TEST_P(ClassicReason, IsTheRuntimeText) {
  const char* text = win32_classic_reason(GetParam().code);
  if (GetParam().text == nullptr) {
    EXPECT_EQ(text, nullptr) << text;
  } else {
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, GetParam().text);
  }
}

// The null rows include 13 and 34, neighbours of listed codes, and 21, a device-level code that is
// reported through the critical-error texts instead.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassicReason,
    ::testing::Values(
        win32_reason_case{2, "No such file or directory"},
        win32_reason_case{3, "No such file or directory"},
        win32_reason_case{4, "Too many open files"}, win32_reason_case{5, "Permission denied"},
        win32_reason_case{12, "Permission denied"}, win32_reason_case{32, "Permission denied"},
        win32_reason_case{33, "Permission denied"}, win32_reason_case{6, "Bad file number"},
        win32_reason_case{15, "Cross-device link"}, win32_reason_case{534, "Result too large"},
        win32_reason_case{0, nullptr}, win32_reason_case{1, nullptr},
        win32_reason_case{13, nullptr}, win32_reason_case{21, nullptr},
        win32_reason_case{34, nullptr}, win32_reason_case{123, nullptr},
        win32_reason_case{1117, nullptr}),
    row_name());

}  // namespace
