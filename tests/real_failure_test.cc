// What the system itself gives the built binary, not the fake host: too many
// open files, a file without read permission, a standard input at its end or
// closed, and files that are FIFOs whose writer stays open. Every run must
// end by itself, within seconds.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "drawing_builder.h"
#include "program.h"

namespace {

std::string real_failure_question(const std::string& text) {
  return "\n\r\n\r\n" + text + "\ntry again [Y/N]?\n\n\r\n";
}

const std::string real_failure_heading =
    "\n\nQuan.  Item      Unit Cost   Total\n-----  --------  ---------   ---------";

const std::string desk_list =
    "\n\nDrawing: PLAN" + real_failure_heading + "\n    2      DESK      10.00       20.00" +
    "\n--------------------------------------" + "\nGrand Total:                     20.00\n";

std::string desk_drawing() {
  return build_drawing({"PLAN", {{1, 1}}, {{"DESK", 1, {}}}});
}

// The lowest descriptor that the process has free: its next open gets it.
int lowest_free_descriptor(int pid) {
  std::set<int> used;
  std::string path = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = ::opendir(path.c_str());
  if (d == nullptr) return -1;
  while (struct dirent* e = ::readdir(d)) {
    if (e->d_name[0] != '.') used.insert(std::atoi(e->d_name));
  }
  ::closedir(d);
  int fd = 0;
  while (used.count(fd) != 0) fd++;
  return fd;
}

// The drawing is put in place while the program waits on a first question;
// then its limit on open files is lowered to what it holds, so that the open
// it makes on the answer fails in the kernel; raised again, the next answer
// opens the drawing. The limit is lowered on the running program because
// the loader itself needs a descriptor before the program starts.
TEST(RealFailure, TooManyOpenFilesIsNamedForTheDrawing) {
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n10\n");
  live_program p(dir.path(), {"PLAN.DWG"});
  ASSERT_TRUE(p.wait_for("try again [Y/N]?"));
  dir.write("PLAN.DWG", desk_drawing());
  int free_fd = lowest_free_descriptor(p.pid());
  ASSERT_GT(free_fd, 2);
  struct rlimit old_limit;
  struct rlimit low;
  ASSERT_EQ(::prlimit(p.pid(), RLIMIT_NOFILE, nullptr, &old_limit), 0);
  low.rlim_cur = static_cast<rlim_t>(free_fd);
  low.rlim_max = old_limit.rlim_max;
  ASSERT_EQ(::prlimit(p.pid(), RLIMIT_NOFILE, &low, nullptr), 0);
  p.send("y");
  ASSERT_TRUE(p.wait_for("try again [Y/N]?", 2));
  ASSERT_EQ(::prlimit(p.pid(), RLIMIT_NOFILE, &old_limit, nullptr), 0);
  p.send("y");
  program_result r = p.finish();
  EXPECT_EQ(r.out, real_failure_question("PLAN.DWG: No such file or directory") +
                       real_failure_question("PLAN.DWG: Too many open files") + desk_list);
  EXPECT_EQ(r.status, 0);
}

TEST(RealFailure, UnreadableFileIsPermissionDenied) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "running as root, which ignores file permissions: no open can be refused";
  }
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n10\n");
  dir.write("PLAN.DWG", desk_drawing());
  ASSERT_EQ(::chmod(dir.file("PLAN.DWG").c_str(), 0), 0);
  program_result r = run_tarveld(dir.path(), {"PLAN.DWG"}, "YN");
  EXPECT_EQ(r.out, real_failure_question("PLAN.DWG: Permission denied") +
                       real_failure_question("PLAN.DWG: Permission denied"));
  EXPECT_EQ(r.status, 3);
  // The operator mends the permission before answering.
  live_program p(dir.path(), {"PLAN.DWG"});
  ASSERT_TRUE(p.wait_for("try again [Y/N]?"));
  ASSERT_EQ(::chmod(dir.file("PLAN.DWG").c_str(), 0644), 0);
  p.send("y");
  r = p.finish();
  EXPECT_EQ(r.out, real_failure_question("PLAN.DWG: Permission denied") + desk_list);
  EXPECT_EQ(r.status, 0);
  // The cost file's failure ends the run whatever the answer.
  ASSERT_EQ(::chmod(dir.file("tarveld.dat").c_str(), 0), 0);
  r = run_tarveld(dir.path(), {"PLAN.DWG"}, "Y");
  EXPECT_EQ(r.out, real_failure_question("tarveld.dat: Permission denied"));
  EXPECT_EQ(r.status, 2);
}

// No key can ever come: each question is answered N once, never asked
// without end, whether the input ended, is the null device or was closed.
TEST(RealFailure, InputAtItsEndOrClosedAnswersN) {
  temp_dir dir;
  dir.write("tarveld.dat", "");
  for (program_input input :
       {program_input::pipe, program_input::null_device, program_input::closed}) {
    SCOPED_TRACE(static_cast<int>(input));
    program_result r = run_tarveld(dir.path(), {"PLAN.DWG"}, input);
    EXPECT_EQ(r.out, real_failure_question("PLAN.DWG: No such file or directory"));
    EXPECT_EQ(r.status, 3);
    r = run_tarveld(dir.path(), {"PLAN.DWG", "-Cnone.dat"}, input);
    EXPECT_EQ(r.out, real_failure_question("none.dat: No such file or directory"));
    EXPECT_EQ(r.status, 2);
  }
}

// The writing end of a FIFO, opened as soon as the program opens the FIFO
// for reading (at most a few seconds), and held open until the test ends: a
// program that waits for the writer to close is killed by finish() and fails.
class fifo_writer {
 public:
  explicit fifo_writer(const std::string& path) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Non-blocking, so that neither the open nor a write can hang the test:
    // the open fails (ENXIO) until a reader is there.
    while ((fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~fifo_writer() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool is_open() const { return fd_ >= 0; }
  // The bytes are far fewer than a pipe holds: they go in at once.
  bool write(const std::string& bytes) {
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int fd_;
};

// The drawing comes in three writes that cut records in two, with a pause
// after each; the list is complete once the last record is in, while the
// writer still holds the FIFO open.
TEST(Fifo, DrawingEndsWithItsLastRecordWhileTheWriterStaysOpen) {
  temp_dir dir;
  dir.write("tarveld.dat", "DESK\n10\n");
  ASSERT_EQ(::mkfifo(dir.file("PLAN.DWG").c_str(), 0600), 0);
  live_program p(dir.path(), {"PLAN.DWG"}, program_input::null_device);
  fifo_writer writer(dir.file("PLAN.DWG"));
  ASSERT_TRUE(writer.is_open()) << "the program never opened the drawing";
  const std::string drawing = desk_drawing();
  ASSERT_GT(drawing.size(), 200u);
  for (size_t from : {0, 100, 200}) {
    ASSERT_TRUE(writer.write(drawing.substr(from, from == 200 ? std::string::npos : 100)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  program_result r = p.finish(5);
  EXPECT_EQ(r.out, desk_list);
  EXPECT_EQ(r.status, 0);
}

// The cost file is read up to its 400th entry and no further: the run goes
// on with the drawing whether or not more entries are on their way. The
// 400th entry is the one that prices the desk.
TEST(Fifo, CostFileEndsWithItsLastEntryWhileTheWriterStaysOpen) {
  for (int entries : {400, 450}) {
    SCOPED_TRACE(std::to_string(entries) + " entries written");
    temp_dir dir;
    dir.write("PLAN.DWG", desk_drawing());
    ASSERT_EQ(::mkfifo(dir.file("tarveld.dat").c_str(), 0600), 0);
    live_program p(dir.path(), {"PLAN.DWG"}, program_input::null_device);
    fifo_writer writer(dir.file("tarveld.dat"));
    ASSERT_TRUE(writer.is_open()) << "the program never opened the cost file";
    std::string costs;
    for (int i = 1; i < 400; i++) costs += "N" + std::to_string(i) + "\n1\n";
    costs += "DESK\n10\n";
    for (int i = 401; i <= entries; i++) costs += "DESK\n99\n";
    ASSERT_TRUE(writer.write(costs));
    program_result r = p.finish(5);
    EXPECT_EQ(r.out, desk_list);
    EXPECT_EQ(r.status, 0);
  }
}

}  // namespace
