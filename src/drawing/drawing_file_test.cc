#include "drawing/drawing_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/drawing_blocks.h"
#include "drawing/guarded_read.h"
#include "fake_host.h"
#include "host_codes.h"
#include "platform/host.h"
#include "program.h"

namespace {

class ForwardRead : public ::testing::Test {
 protected:
  fake_host fake;
  void SetUp() override {
    console.host = fake.services();
    console.out = out.file();
    std::string bytes;
    for (int i = 0; i < 240; i++) bytes.push_back(static_cast<char>(i));
    fake.files["D"] = bytes;
    ASSERT_TRUE(drawing_open(&f_, console.host, "D"));
  }
  void TearDown() override {
    drawing_close(&f_);
    EXPECT_EQ(fake.open_handles, 0);
  }
  void reopen(unsigned long read_ahead) {
    drawing_close(&f_);
    ASSERT_TRUE(drawing_open(&f_, console.host, "D", read_ahead));
  }
  // 1 when the read went through (at the end of the file too), 0 when given up.
  int guarded(unsigned char* buffer, unsigned count) {
    last_ = guarded_read(&console, &f_, buffer, count);
    return last_ == read_outcome::given_up ? 0 : 1;
  }
  output_capture out;
  operator_console console;
  read_outcome last_ = read_outcome::read;
  void bad_bytes(unsigned long long from, unsigned long long to, int times) {
    fake.faults.push_back({"D", from, to, times, host_error_code(failure_cause::device_error)});
  }
  drawing_file f_;
  // The host's own text for the code ("Input/output error" on POSIX).
  const std::string reason = platform_reason(host_error_code(failure_cause::device_error));
  const std::string prompt_text = "Drawing File: " + reason + "\ntry again [Y/N]?\n";
};

TEST_F(ForwardRead, ShortReadOnlyAtTheEndKeepsTheRestOfTheBuffer) {
  unsigned char record[12];
  for (int r = 0; r < 20; r++) {
    ASSERT_EQ(guarded(record, 12), 1);
    ASSERT_EQ(last_, read_outcome::read) << r;
  }
  EXPECT_EQ(record[0], 228);
  EXPECT_FALSE(drawing_drained(&f_));
  ASSERT_EQ(guarded(record, 12), 1);
  EXPECT_EQ(last_, read_outcome::at_end);
  EXPECT_TRUE(drawing_drained(&f_));
  EXPECT_EQ(record[0], 228);  // nothing came: the last record stays
  size_t reads = fake.read_sizes.size();
  ASSERT_EQ(guarded(record, 12), 1);
  EXPECT_EQ(fake.read_sizes.size(), reads) << "read again after the end of the file";
}

TEST_F(ForwardRead, ZeroBytesSucceedAtOnce) {
  bad_bytes(0, 240, -1);
  EXPECT_EQ(guarded(nullptr, 0), 1);
  EXPECT_EQ(last_, read_outcome::read);
  EXPECT_EQ(out.take(), "");
}

// A bad byte is reported on the record that covers it, and not before,
// although the bulk read that first meets it is made much earlier.
TEST_F(ForwardRead, BadByteIsReportedOnItsOwnRecord) {
  bad_bytes(100, 101, -1);
  fake.keys = "N";
  unsigned char record[12] = {};
  for (int r = 0; r < 8; r++) ASSERT_EQ(guarded(record, 12), 1) << r;
  std::string before = out.take();
  EXPECT_EQ(before, "");
  EXPECT_EQ(guarded(record, 12), 0);  // bytes 96..107
  EXPECT_EQ(record[0], 84) << "a failed read leaves the buffer as it was";
  EXPECT_EQ(last_, read_outcome::given_up);
  EXPECT_NE(out.take().find(prompt_text), std::string::npos);
}

TEST_F(ForwardRead, RetriedReadGoesThroughOnceTheDeviceHeals) {
  // The bulk read meets the fault first and is not reported; then two
  // failures of the record's own read, two questions answered Y.
  bad_bytes(5, 6, 3);
  fake.keys = "YY";
  unsigned char record[12] = {};
  EXPECT_EQ(guarded(record, 12), 1);
  EXPECT_EQ(last_, read_outcome::read);
  EXPECT_EQ(record[11], 11);
  std::string shown = out.take();
  size_t first = shown.find(prompt_text);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(shown.find(prompt_text, first + 1), std::string::npos);
  EXPECT_EQ(shown.size(), 2 * (5 + prompt_text.size() + 3));
  // Bulk reads resume past the failure.
  for (int r = 1; r < 20; r++) ASSERT_EQ(guarded(record, 12), 1);
  EXPECT_EQ(record[11], 239);
}

// Read-ahead smaller than a record: once a bulk read has failed, the
// record's own read asks for more than a buffer's length, and all of it
// counts.
TEST_F(ForwardRead, RecordLongerThanTheReadAheadComesWhole) {
  reopen(13);
  bad_bytes(0, 1, 1);  // met by the first bulk read alone, not reported
  unsigned char record[24];
  for (int r = 0; r < 10; r++) {
    ASSERT_EQ(guarded(record, 24), 1);
    for (int i = 0; i < 24; i++) ASSERT_EQ(record[i], 24 * r + i) << r;
  }
  EXPECT_EQ(fake.reads_failed, 1);
  EXPECT_EQ(out.take(), "");
}

// A record that straddles two bulk reads fails in its second part and is
// given up; the device then heals. Read by itself the record's read would
// have transferred nothing, so the next read begins with the same bytes.
TEST_F(ForwardRead, GivenUpReadLeavesTheFileWhereItBegan) {
  reopen(13);
  bad_bytes(15, 16, -1);
  fake.keys = "N";
  fake.heal_after_keys = 1;
  unsigned char record[12] = {};
  ASSERT_EQ(guarded(record, 6), 1);
  EXPECT_EQ(guarded(record, 12), 0);  // bytes 6..17: 6..12 buffered
  EXPECT_NE(out.take().find(prompt_text), std::string::npos);
  ASSERT_EQ(guarded(record, 12), 1);
  for (int i = 0; i < 12; i++) EXPECT_EQ(record[i], 6 + i);
  ASSERT_EQ(guarded(record, 12), 1);
  for (int i = 0; i < 12; i++) EXPECT_EQ(record[i], 18 + i);
}

// With a read-ahead smaller than the record, the record's own read after a
// failed bulk read brings more bytes than a bulk read would: all of them
// belong to the record, and the next record starts after them.
TEST_F(ForwardRead, RecordLargerThanTheReadAheadSurvivesARetry) {
  reopen(13);
  bad_bytes(5, 6, 2);
  fake.keys = "Y";
  unsigned char header[187] = {};
  ASSERT_EQ(guarded(header, 187), 1);
  for (int i = 0; i < 187; i++) ASSERT_EQ(header[i], i) << i;
  unsigned char record[12] = {};
  ASSERT_EQ(guarded(record, 12), 1);
  EXPECT_EQ(record[0], 187);
  EXPECT_EQ(record[11], 198);
  EXPECT_NE(out.take().find(prompt_text), std::string::npos);
}

// A failed read moves the file nowhere, also when part of the record had
// come from the buffer: after the operator gives it up, the next read starts
// where the failed one did, whatever the read-ahead.
TEST_F(ForwardRead, GivenUpReadLeavesTheNextReadWhereItBegan) {
  for (unsigned long ahead : {13ul, 1ul, default_read_ahead}) {
    reopen(ahead);
    fake.faults = {{"D", 14, 15, -1, host_error_code(failure_cause::device_error)}};
    fake.keys = "NN";
    fake.next_key = 0;
    unsigned char bytes[12] = {};
    ASSERT_EQ(guarded(bytes, 4), 1);
    EXPECT_EQ(guarded(bytes, 12), 0) << ahead;  // bytes 4..15
    // Smaller reads that stop short of the bad byte go through, from byte 4 on.
    for (int first : {4, 8}) {
      ASSERT_EQ(guarded(bytes, 4), 1) << ahead;
      for (int i = 0; i < 4; i++) EXPECT_EQ(bytes[i], first + i) << ahead;
    }
    EXPECT_EQ(guarded(bytes, 4), 0) << ahead;  // 12..15 meets the bad byte
    EXPECT_EQ(last_, read_outcome::given_up);
  }
}

// Read ahead on a thread of its own, a regular file gets the same read calls
// as when it is read on the walk's thread alone, only sooner: the same bulk
// reads, the thread's failed one silent, the record's own reads after it.
// Read to its end record by record, the file shows the same bytes, the same
// questions and the same calls to the host either way.
struct beside_case {
  const char* name;
  unsigned long long bad_from, bad_to;
  int times;  // failures of each read that touches the bad bytes, then healed
  const char* keys;
  unsigned long ahead;
};

struct read_record {
  std::string bytes;  // every record's bytes, as the reads left them
  std::string shown;  // standard output: the questions
  std::vector<unsigned long> read_sizes;
  std::vector<failed_read> failed;
  int given_up = 0;
  int reads_elsewhere = 0;
};

read_record read_to_the_end(const beside_case& c, bool beside) {
  read_record r;
  output_capture out;
  operator_console console;
  fake_host fake;
  console.host = fake.services();
  console.out = out.file();
  std::string bytes;
  for (int i = 0; i < 3000; i++) bytes.push_back(static_cast<char>(i * 7 + i / 251));
  fake.files["E"] = bytes;
  fake.regular_files = beside;
  if (c.times != 0) {
    fake.faults = {
        {"E", c.bad_from, c.bad_to, c.times, host_error_code(failure_cause::device_error)}};
  }
  fake.keys = c.keys;
  drawing_file f;
  EXPECT_TRUE(drawing_open(&f, console.host, "E", c.ahead));
  unsigned char record[21] = {};
  for (int n = 0; !drawing_drained(&f) && n < 1000; n++) {
    read_outcome o = guarded_read(&console, &f, record, sizeof record);
    if (o == read_outcome::given_up) r.given_up++;
    r.bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  EXPECT_TRUE(drawing_drained(&f));
  drawing_close(&f);
  EXPECT_EQ(fake.reads_of_closed_handles, 0);
  EXPECT_EQ(fake.open_handles, 0);
  r.shown = out.take();
  r.read_sizes = fake.read_sizes;
  r.failed = fake.failed_reads;
  r.reads_elsewhere = fake.reads_on_other_threads;
  return r;
}

class ReadBeside : public ::testing::TestWithParam<beside_case> {};

TEST_P(ReadBeside, MakesTheSameReadsSooner) {
  const beside_case& c = GetParam();
  read_record alone = read_to_the_end(c, false);
  read_record beside = read_to_the_end(c, true);
  EXPECT_EQ(beside.bytes, alone.bytes);
  EXPECT_EQ(beside.shown, alone.shown);
  EXPECT_EQ(beside.given_up, alone.given_up);
  EXPECT_EQ(beside.read_sizes, alone.read_sizes);
  ASSERT_EQ(beside.failed.size(), alone.failed.size());
  for (size_t i = 0; i < alone.failed.size(); i++) {
    EXPECT_EQ(beside.failed[i].from, alone.failed[i].from) << i;
    EXPECT_EQ(beside.failed[i].count, alone.failed[i].count) << i;
  }
  if (c.times != 0) {
    EXPECT_FALSE(alone.failed.empty()) << "the bad bytes were never read";
  }
  EXPECT_EQ(alone.reads_elsewhere, 0);
  EXPECT_GT(beside.reads_elsewhere, 0) << "no read was made ahead";
  if (c.times != 0 && !beside.failed.empty()) {
    EXPECT_TRUE(beside.failed[0].elsewhere) << "the thread did not meet the bad bytes first";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadBeside,
    ::testing::Values(beside_case{"sound", 0, 0, 0, "", 64},
                      // The thread's bulk read fails alone: the record's own read heals.
                      beside_case{"healed_unasked", 1000, 1001, 1, "", 16},
                      beside_case{"asked_and_retried", 1000, 1001, 3, "Y", 16},
                      beside_case{"asked_and_given_up", 1000, 1001, 2, "N", 16},
                      // A record longer than the read-ahead, and bad bytes at a buffer's edge.
                      beside_case{"small_read_ahead", 1040, 1041, 2, "N", 7},
                      beside_case{"end_of_file", 2990, 3000, 2, "YN", 16}),
    [](const ::testing::TestParamInfo<beside_case>& param) {
      return std::string(param.param.name);
    });

// Closing the file ends the thread's reading; the next open starts afresh,
// from the file's first byte, with a thread of its own.
TEST_F(ForwardRead, ReopenedWhileReadingAheadStartsAfresh) {
  std::string bytes;
  for (int i = 0; i < 5000; i++) bytes.push_back(static_cast<char>(i % 253));
  fake.files["D"] = bytes;
  fake.regular_files = true;
  for (int round = 0; round < 3; round++) {
    reopen(4);
    unsigned char record[12];
    // Part of the file, then all of it: the thread is reading ahead both times.
    int records = round == 1 ? 400 : 20;
    for (int r = 0; r < records; r++) {
      ASSERT_EQ(guarded(record, 12), 1);
      ASSERT_EQ(last_, read_outcome::read);
      for (int i = 0; i < 12; i++) ASSERT_EQ(record[i], (12 * r + i) % 253) << round << " " << r;
    }
  }
  drawing_close(&f_);
  EXPECT_GT(fake.reads_on_other_threads, 0);
  EXPECT_EQ(fake.reads_of_closed_handles, 0);
  EXPECT_EQ(fake.open_handles, 0);
  ASSERT_TRUE(drawing_open(&f_, console.host, "D"));
}

// A read that hands over less than asked, as a pipe's does, is not the end
// of the file: the record is gathered from the reads that follow.
TEST_F(ForwardRead, ShortReadsBeforeTheEndAreGatheredIntoRecords) {
  for (unsigned long limit : {1ul, 5ul, 13ul}) {
    for (unsigned long ahead : {default_read_ahead, 13ul}) {
      reopen(ahead);
      fake.max_transfer = limit;
      unsigned char record[24];
      for (int r = 0; r < 10; r++) {
        ASSERT_EQ(guarded(record, 24), 1);
        ASSERT_EQ(last_, read_outcome::read) << limit << " " << ahead << " " << r;
        for (int i = 0; i < 24; i++) ASSERT_EQ(record[i], 24 * r + i) << limit << " " << ahead;
      }
      ASSERT_EQ(guarded(record, 24), 1);
      EXPECT_EQ(last_, read_outcome::at_end);
      EXPECT_EQ(fake.reads_failed, 0);
    }
  }
  EXPECT_EQ(out.take(), "");
}

TEST_F(ForwardRead, OtherKeysAskAgainUntilAnAnswer) {
  bad_bytes(0, 1, -1);
  fake.keys = "x\0N";
  fake.keys = std::string("x\0N", 3);
  unsigned char record[12];
  EXPECT_EQ(guarded(record, 12), 0);
  EXPECT_EQ(out.take(), "\n\r\n\r\nDrawing File: " + reason +
                            "\ntry again [Y/N]?\ntry again [Y/N]?\ntry again [Y/N]?\n\n\r\n");
  EXPECT_EQ(last_, read_outcome::given_up);
}

}  // namespace

namespace {

std::string all_blocks(block_source& source, block_status* last) {
  std::string got;
  const unsigned char* data;
  std::size_t size;
  while ((*last = source.next(&data, &size)) == block_status::bytes) {
    got.append(reinterpret_cast<const char*>(data), size);
  }
  return got;
}

// A reader of blocks sees every byte once, in order, whatever the read-ahead,
// and a failed read is asked about where the blocks reach it.
TEST_F(ForwardRead, BlocksHandOverTheWholeFile) {
  std::string whole = fake.files["D"];
  for (unsigned long ahead : {default_read_ahead, 13ul, 1ul}) {
    reopen(ahead);
    drawing_blocks blocks(&console, &f_);
    block_status last;
    EXPECT_EQ(all_blocks(blocks, &last), whole) << ahead;
    EXPECT_EQ(last, block_status::end);
  }
  reopen(default_read_ahead);
  // The bulk read and the record-sized read that follows it fail unasked;
  // the byte's own read fails once more and is asked about.
  bad_bytes(100, 101, 3);
  fake.keys = "Y";
  drawing_blocks healed(&console, &f_);
  block_status last;
  EXPECT_EQ(all_blocks(healed, &last), whole);
  EXPECT_EQ(occurrences(out.take_new(), prompt_text), 1) << "the bulk read fails unasked";
}

// A bad byte stops the blocks exactly where it lies, whatever the read-ahead:
// a reader of text that would stop before it never meets it, one that reads
// on meets it after every byte before it, as a read-ahead of one byte would.
TEST_F(ForwardRead, BlocksMeetABadByteWhereItLiesWhateverTheReadAhead) {
  std::string whole = fake.files["D"];
  for (unsigned long long bad : {0ull, 1ull, 100ull, 239ull}) {
    for (unsigned long ahead : {default_read_ahead, 256ul, 255ul, 13ul, 2ul, 1ul}) {
      reopen(ahead);
      fake.faults.clear();
      bad_bytes(bad, bad + 1, -1);
      fake.keys = "YN";
      fake.next_key = 0;
      drawing_blocks blocks(&console, &f_);
      block_status last;
      EXPECT_EQ(all_blocks(blocks, &last), whole.substr(0, bad)) << bad << " " << ahead;
      EXPECT_EQ(last, block_status::given_up);
      EXPECT_EQ(occurrences(out.take_new(), prompt_text), 2) << bad << " " << ahead;
    }
  }
}

}  // namespace

namespace {

TEST_F(ForwardRead, BlocksStartWithTheBytesAlreadyTaken) {
  unsigned char head[20];
  ASSERT_EQ(guarded(head, 20), 1);
  EXPECT_EQ(drawing_offset(&f_), 20u);
  drawing_blocks blocks(&console, &f_, head, 20);
  block_status last;
  EXPECT_EQ(all_blocks(blocks, &last), fake.files["D"]);
  EXPECT_EQ(drawing_offset(&f_), 240u);
}

}  // namespace
