// The real Win32 layer on real files in a temporary directory.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_codes.h"
#include "platform/host.h"
#include "platform/win32_failure.h"
#include "program.h"

namespace {

class Win32Host : public ::testing::Test {
 protected:
  // The failure of an open: -1, the code, and the reason the operator sees.
  void expect_open_fails(const std::string& name, unsigned long code, const char* reason) {
    host_failure failure;
    EXPECT_EQ(real_->open_read(real_, name.c_str(), &failure), -1) << name;
    EXPECT_EQ(failure.code, static_cast<int>(code)) << name;
    EXPECT_STREQ(real_->error_reason(real_, failure.code), reason) << name;
  }
  host_failure failure_;
  real_host host_;
  const host_services* real_ = host_.services();
  temp_dir dir_;
};

// Reads at an offset, as the threads that count a large drawing in pieces
// make them, leave the handle's own reads where they were.
TEST_F(Win32Host, ReadsAtAnOffsetLeaveTheReadsInTurnAlone) {
  std::string bytes;
  for (int i = 0; i < 3000; i++) bytes.push_back(static_cast<char>('a' + i % 26));
  dir_.write("PLAN.DXF", bytes);
  int h = real_->open_read(real_, dir_.file("PLAN.DXF").c_str(), &failure_);
  ASSERT_GE(h, 0);
  char first[10], at[5], next[10];
  ASSERT_EQ(real_->read(real_, h, first, sizeof first, &failure_), 10);
  ASSERT_EQ(real_->read_at(real_, h, at, sizeof at, 2000, &failure_), 5);
  EXPECT_EQ(std::string(at, 5), bytes.substr(2000, 5));
  ASSERT_EQ(real_->read(real_, h, next, sizeof next, &failure_), 10);
  EXPECT_EQ(std::string(first, 10) + std::string(next, 10), bytes.substr(0, 20));
  real_->close(real_, h);
}

TEST_F(Win32Host, FailedOpensGiveTheClassicReasons) {
  expect_open_fails(dir_.file("NONE.DWG"), win32_file_not_found, "No such file or directory");
  expect_open_fails(dir_.file("nodir/NONE.DWG"), win32_path_not_found, "No such file or directory");
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("PLANS")));
  expect_open_fails(dir_.file("PLANS"), win32_access_denied, "Permission denied");
}

TEST_F(Win32Host, ReadGivesTheBytesAsStored) {
  std::string bytes;
  for (int i = 0; i < 10005; i++) bytes.push_back(static_cast<char>(i % 7 == 0 ? '\n' : i));
  bytes += "\r\n\x1a\r";
  dir_.write("PLAN.DWG", bytes);
  int h = real_->open_read(real_, dir_.file("PLAN.DWG").c_str(), &failure_);
  ASSERT_GE(h, 0);
  std::string got;
  std::vector<char> buffer(4096);
  long n;
  while ((n = real_->read(real_, h, buffer.data(), 4096, &failure_)) > 0) {
    got.append(buffer.data(), static_cast<size_t>(n));
    if (n < 4096) break;
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(real_->read(real_, h, buffer.data(), 4096, &failure_), 0) << "at the end of the file";
  real_->close(real_, h);
  host_failure failure;
  EXPECT_EQ(real_->read(real_, h, buffer.data(), 1, &failure), -1) << "a closed handle";
  EXPECT_EQ(failure.code, static_cast<int>(win32_invalid_handle));
  EXPECT_STREQ(real_->error_reason(real_, failure.code), "Bad file number");
}

// A name in UTF-8, as the entry point passes it on, opens the file; so does
// one in the ANSI code page, as the system's narrow calls would take it.
TEST_F(Win32Host, NamesInUtf8AndInTheAnsiCodePage) {
  std::wstring wide_name = std::filesystem::path(dir_.path()).wstring() + L"\\PL\u00C4N.DWG";
  HANDLE made = CreateFileW(wide_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  std::string utf8 = dir_.path() + "/PL\xC3\x84N.DWG";
  int h = real_->open_read(real_, utf8.c_str(), &failure_);
  EXPECT_GE(h, 0);
  real_->close(real_, h);
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI name is written for code page 1252";
  std::string ansi = dir_.path() + "/PL\xC4N.DWG";
  h = real_->open_read(real_, ansi.c_str(), &failure_);
  EXPECT_GE(h, 0);
  real_->close(real_, h);
}

// DOS gave a program twenty handles; so does the layer, and then says so.
TEST_F(Win32Host, TwentyFilesOpenAtOnce) {
  dir_.write("PLAN.DWG", "x");
  std::vector<int> handles;
  for (int i = 0; i < 20; i++) {
    handles.push_back(real_->open_read(real_, dir_.file("PLAN.DWG").c_str(), &failure_));
    EXPECT_GE(handles.back(), 0) << i;
  }
  expect_open_fails(dir_.file("PLAN.DWG"), win32_too_many_open_files, "Too many open files");
  for (int h : handles) real_->close(real_, h);
  int h = real_->open_read(real_, dir_.file("PLAN.DWG").c_str(), &failure_);
  EXPECT_GE(h, 0);
  real_->close(real_, h);
}

// Each host keeps its own open files: a handle of one is no handle of another.
TEST_F(Win32Host, EachHostHoldsItsOwnFiles) {
  dir_.write("PLAN.DWG", "x");
  int h = real_->open_read(real_, dir_.file("PLAN.DWG").c_str(), &failure_);
  ASSERT_GE(h, 0);
  real_host other;
  const host_services* o = other.services();
  char byte = 0;
  host_failure failure;
  EXPECT_EQ(o->read(o, h, &byte, 1, &failure), -1) << "another host's handle";
  EXPECT_EQ(failure.code, static_cast<int>(win32_invalid_handle));
  EXPECT_EQ(real_->read(real_, h, &byte, 1, &failure_), 1);
  EXPECT_EQ(byte, 'x');
  real_->close(real_, h);
}

TEST_F(Win32Host, OtherCodesGiveTheSystemsMessage) {
  // ERROR_INVALID_PARAMETER: a message on every system, and no classic text.
  std::string text = real_->error_reason(real_, 87);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text, general_failure_reason);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.back(), '.') << text;
  EXPECT_STREQ(real_->error_reason(real_, 0x3FFFFFF0), general_failure_reason)
      << "a code without a message";
  EXPECT_STREQ(real_->error_reason(real_, host_error_code(failure_cause::range)),
               "Result too large");
}

}  // namespace
