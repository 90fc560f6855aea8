// The built binary reading a drawing from a real device that fails: a FUSE
// filesystem of the test's own (fuse_drawing) serves the drawing and fails
// every read that touches a bad sector with EIO. The file is opened with
// direct_io, so each read of the program reaches the filesystem as it is
// made: a read-ahead that meets the bad sector fails in the kernel, exactly
// as it would on a damaged disk. The questions must come where reading
// record by record puts them, and a bad sector after the last byte that the
// drawing needs must never be asked about.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "drawing/drawing_file.h"
#include "drawing_builder.h"
#include "dxf/dxf_pieces.h"
#include "dxf_files.h"
#include "program.h"

namespace {

struct bad_range {
  unsigned long long from, to;
  long times = -1;  // the reads that fail; -1: all, until healed
};

std::string fuse_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool is_mount_point(const std::string& path) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    // The fifth field is the mount point.
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 5 && fields >> field; i++) {
    }
    if (field == path) return true;
  }
  return false;
}

// The drawing as dir/mnt/PLAN.DWG on a fuse_drawing mount, for the life of
// this object. It never leaves a mount behind: the helper is ended with
// SIGTERM (libfuse unmounts), killed if it does not end within seconds, and
// a mount still standing is detached lazily, which cannot block.
class fuse_drawing_mount {
 public:
  // max_read: the largest request the kernel makes of the filesystem (0: its
  // own choice).
  fuse_drawing_mount(const temp_dir& dir, const std::string& bytes,
                     const std::vector<bad_range>& bad, unsigned max_read = 0)
      : dir_(dir) {
    if (!usable_device()) return;
    dir.write("served.dwg", bytes);
    ::unlink(dir.file("heal").c_str());
    ::mkdir(dir.file("mnt").c_str(), 0755);
    char real[PATH_MAX];
    if (::realpath(dir.file("mnt").c_str(), real) == nullptr) {
      why_not_ = "no mount point";
      return;
    }
    mount_point_ = real;
    std::vector<std::string> args = {FUSE_DRAWING_BINARY, dir.file("served.dwg"), "PLAN.DWG",
                                     mount_point_,        dir.file("reads.log"),  dir.file("heal")};
    if (max_read != 0) args.push_back("max_read=" + std::to_string(max_read));
    for (const bad_range& r : bad) {
      args.push_back(std::to_string(r.from) + "-" + std::to_string(r.to) +
                     (r.times > 0 ? "/" + std::to_string(r.times) : ""));
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      // Should the test itself die, the helper is ended as in the
      // destructor, and libfuse unmounts.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      int log = ::open(dir.file("helper.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int null_fd = ::open("/dev/null", O_RDONLY);
      ::dup2(null_fd, 0);
      ::dup2(log, 1);
      ::dup2(log, 2);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (is_mount_point(mount_point_)) {
        struct stat st;
        if (::stat(drawing().c_str(), &st) == 0 && st.st_size == static_cast<off_t>(bytes.size())) {
          return;
        }
      }
      int status;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        why_not_ = "the FUSE helper could not mount: " + fuse_file_bytes(dir.file("helper.err"));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    why_not_ = "the FUSE mount did not come up within 10 seconds";
  }

  ~fuse_drawing_mount() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      int status;
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (!mount_point_.empty() && is_mount_point(mount_point_)) {
      std::string quoted = "'" + mount_point_ + "'";
      if (std::system(("fusermount3 -u -z " + quoted + " >/dev/null 2>&1").c_str()) != 0 ||
          is_mount_point(mount_point_)) {
        if (std::system(("umount -l " + quoted + " >/dev/null 2>&1").c_str()) != 0) {
          std::fprintf(stderr, "could not unmount %s\n", mount_point_.c_str());
        }
      }
    }
  }

  // Empty when the drawing is served; otherwise why the tests cannot run.
  const std::string& why_not() const { return why_not_; }
  // The drawing's name as the program is given it, from dir.
  static std::string drawing_argument() { return "mnt/PLAN.DWG"; }
  std::string drawing() const { return mount_point_ + "/PLAN.DWG"; }
  // From now on every read goes through: a good disk is in the drive.
  void heal() const { dir_.write("heal", ""); }
  // Every read that reached the filesystem: "OFFSET SIZE ok|EIO" lines.
  std::string reads() const { return fuse_file_bytes(dir_.file("reads.log")); }

 private:
  bool usable_device() {
    int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      why_not_ = std::string("/dev/fuse cannot be opened here: ") + std::strerror(errno);
      return false;
    }
    ::close(fd);
    if (::geteuid() != 0 && std::system("command -v fusermount3 >/dev/null 2>&1") != 0) {
      why_not_ = "fusermount3 is missing, and only root mounts without it";
      return false;
    }
    return true;
  }

  const temp_dir& dir_;
  std::string mount_point_;
  std::string why_not_;
  int pid_ = -1;
};

std::string fuse_question(const std::string& text) {
  return "\n\r\n\r\n" + text + "\ntry again [Y/N]?\n\n\r\n";
}
const std::string fuse_device_question = fuse_question("Drawing File: Input/output error");

// Offsets: header 0, group 187 (40 placements, slots 1 to 40, from 202),
// then definition i (named Di, for slot i + 1) at 682 + 99 i: the definition,
// one entity of kind 7 at + 21, its 60 bytes of trailing data at + 39. The
// drawing ends at 682 + 99 n; bytes after it are never needed.
std::string sector_drawing(int definitions, unsigned long unused_after) {
  drawing_plan plan{"FUSE", {{}}, {}};
  for (unsigned s = 1; s <= 40; s++) plan.groups[0].push_back(s);
  for (int i = 0; i < definitions; i++) {
    plan.definitions.push_back(
        {"D" + std::to_string(i), static_cast<unsigned>(i + 1), {{7, 60, 0}}});
  }
  std::string bytes = build_drawing(plan);
  put_filler(bytes, unused_after, 0x5A);
  return bytes;
}

std::string names(int from, int to) {
  std::string out;
  for (int i = from; i < to; i++) out += "D" + std::to_string(i) + "\n0\n";
  return out;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; i++) out += text;
  return out;
}

const bad_range sector_in_d13 = {2048, 2560};  // D13's trailing data, 2008 to 2067

class FuseDrawing : public ::testing::Test {
 protected:
  void SetUp() override { dir_.write("tarveld.dat", "D0\n2.5\nD1\n2.5\n"); }
  // The program's output for the same drawing on a sound disk.
  program_result on_a_sound_disk(const std::string& bytes,
                                 const std::vector<std::string>& options) {
    dir_.write("SOUND.DWG", bytes);
    std::vector<std::string> args = {"SOUND.DWG"};
    args.insert(args.end(), options.begin(), options.end());
    return run_tarveld(dir_.path(), args);
  }
  temp_dir dir_;
};

#define SKIP_WITHOUT_FUSE(mount)                      \
  if (!(mount).why_not().empty()) {                   \
    GTEST_SKIP() << "no FUSE: " << (mount).why_not(); \
  }

// The bad sector lies under D13's trailing data: the question comes right
// after D13's name. Given up, the next definition is read from where that
// read began (the trailing bytes, a name of nine 0xA5 bytes and no
// entities); every later one touches the bad sector again and is passed
// over. No key can come: standard input ended, is the null device, or was
// closed (the drawing must then not be read as keys); each question is
// answered N once.
TEST_F(FuseDrawing, BadSectorIsAskedOnTheRecordThatCoversIt) {
  std::string bytes = sector_drawing(60, 60000);
  fuse_drawing_mount mount(dir_, bytes, {sector_in_d13});
  SKIP_WITHOUT_FUSE(mount);
  const std::string want = names(0, 14) + fuse_device_question + std::string(9, '\xA5') + "\n0\n" +
                           repeated(fuse_device_question, 45);
  for (program_input input :
       {program_input::pipe, program_input::null_device, program_input::closed}) {
    SCOPED_TRACE(static_cast<int>(input));
    program_result r = run_tarveld(dir_.path(), {mount.drawing_argument(), "-O"}, input);
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.status, 4);
  }
}

TEST_F(FuseDrawing, BadSectorAfterTheLastByteNeededIsNeverAsked) {
  std::string bytes = sector_drawing(60, 60000);
  ASSERT_EQ(bytes.size(), 6622u + 60000u);
  fuse_drawing_mount mount(dir_, bytes, {{6622, 6623}, {6656, 7168}, {40000, 40512}});
  SKIP_WITHOUT_FUSE(mount);
  program_result r = run_tarveld(dir_.path(), {mount.drawing_argument(), "-O"});
  EXPECT_EQ(r.out, names(0, 60));
  EXPECT_EQ(r.status, 0);
  r = run_tarveld(dir_.path(), {mount.drawing_argument()});
  program_result sound = on_a_sound_disk(bytes, {});
  EXPECT_EQ(r.out, sound.out);
  EXPECT_EQ(r.status, 0);
  // The read-ahead did meet the bad sectors, and said nothing of them.
  EXPECT_NE(mount.reads().find("EIO"), std::string::npos) << mount.reads();
}

// The operator puts in a good disk before answering Y: the run goes on as
// if nothing had failed, with the one question where the record is read.
TEST_F(FuseDrawing, HealedBeforeTheAnswerGoesOnAsIfNothingFailed) {
  std::string bytes = sector_drawing(60, 1000);
  {
    fuse_drawing_mount mount(dir_, bytes, {sector_in_d13});
    SKIP_WITHOUT_FUSE(mount);
    live_program p(dir_.path(), {mount.drawing_argument(), "-O"});
    ASSERT_TRUE(p.wait_for("try again [Y/N]?"));
    mount.heal();
    p.send("y");
    program_result r = p.finish();
    EXPECT_EQ(r.out, names(0, 14) + fuse_device_question + names(14, 60));
    EXPECT_EQ(r.status, 0);
  }
  // A bad sector among the placements, in the list: the question comes
  // after the "Drawing:" line, and the counts are whole.
  fuse_drawing_mount mount(dir_, bytes, {{512, 1024}});
  SKIP_WITHOUT_FUSE(mount);
  live_program p(dir_.path(), {mount.drawing_argument()});
  ASSERT_TRUE(p.wait_for("try again [Y/N]?"));
  mount.heal();
  p.send("y");
  program_result r = p.finish();
  std::string sound = on_a_sound_disk(bytes, {}).out;
  std::string title = "\n\nDrawing: FUSE";
  ASSERT_EQ(sound.substr(0, title.size()), title);
  EXPECT_EQ(r.out, title + fuse_device_question + sound.substr(title.size()));
  EXPECT_EQ(r.status, 0);
}

// The first definition whose entity record lies wholly past offset: its
// index. Definition i starts at 682 + 99 i; its entity record follows its 21
// bytes.
int definition_after(unsigned long offset) {
  return static_cast<int>((offset - 682) / 99) + 1;
}
unsigned long entity_of(int definition) {
  return 682 + 99ul * definition + 21;
}

// A drawing larger than one read-ahead: the second one fails, and the bad
// sector lies under the entity record of a definition, whose failure ends
// the walk of definitions. The record that straddles the two read-aheads is
// completed by its own read.
TEST_F(FuseDrawing, BadSectorBeyondTheFirstReadAhead) {
  const unsigned long ahead = default_read_ahead;
  std::string bytes = sector_drawing(definition_after(ahead + 8192), 0);
  int bad = definition_after(ahead + 1024);
  fuse_drawing_mount mount(dir_, bytes, {{entity_of(bad) + 1, entity_of(bad) + 2}});
  SKIP_WITHOUT_FUSE(mount);
  program_result r = run_tarveld(dir_.path(), {mount.drawing_argument(), "-O"}, "N");
  EXPECT_EQ(r.out, names(0, bad + 1) + fuse_device_question);
  EXPECT_EQ(r.status, 4);
  // However the kernel splits the reads, the first to fail is the second
  // read-ahead's.
  std::istringstream reads(mount.reads());
  std::string line;
  while (std::getline(reads, line) && line.find("EIO") == std::string::npos) {
  }
  EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(ahead));
}

// The kernel asks for at most 64 KiB at a time: the second read-ahead ends
// short, after its first 64 KiB, at the bad sector, which lies under the
// entity record of a definition. The bytes that came count; the failure is
// met again, and asked about, on the record that covers it.
TEST_F(FuseDrawing, ReadAheadEndingShortAtABadSector) {
  const unsigned long ahead = default_read_ahead;
  std::string bytes = sector_drawing(definition_after(ahead + 65536 + 8192), 0);
  int bad = definition_after(ahead + 65536 + 1024);
  fuse_drawing_mount mount(dir_, bytes, {{entity_of(bad) + 1, entity_of(bad) + 2}}, 65536);
  SKIP_WITHOUT_FUSE(mount);
  program_result r = run_tarveld(dir_.path(), {mount.drawing_argument(), "-O"}, "N");
  EXPECT_EQ(r.out, names(0, bad + 1) + fuse_device_question);
  EXPECT_EQ(r.status, 4);
  std::string reads = mount.reads();
  EXPECT_NE(reads.find(std::to_string(ahead) + " 65536 ok\n" + std::to_string(ahead + 65536) +
                       " 65536 EIO\n"),
            std::string::npos)
      << reads;
}

// A drawing beyond read_alone_buffers read-aheads, whose rest is read ahead
// on a thread of the program's own: 46 groups of 32767 placements (of slots
// 1 to 40), then the definitions of sector_drawing, D0 to D59 at
// definitions_at + 99 i. Unused bytes follow.
const unsigned long long definitions_at = 187 + 46ull * (15 + 32767 * 12);

std::string thread_drawing(unsigned long unused_after) {
  drawing_plan plan{"FUSE", {}, {}};
  for (int g = 0; g < 46; g++) {
    plan.groups.push_back({});
    for (unsigned p = 0; p < 32767; p++) plan.groups.back().push_back(1 + p % 40);
  }
  for (int i = 0; i < 60; i++) {
    plan.definitions.push_back(
        {"D" + std::to_string(i), static_cast<unsigned>(i + 1), {{7, 60, 0}}});
  }
  std::string bytes = build_drawing(plan);
  put_filler(bytes, unused_after, 0x5A);
  return bytes;
}

// The thread meets the bad sectors first, and says nothing of them: one that
// no record needs is never asked about, one under D13's trailing data is
// asked about where the record that covers it is read, with the same
// questions and names as on a drawing read on one thread.
TEST_F(FuseDrawing, ReadAheadThreadMeetsBadSectorsAsTheWalkWould) {
  const unsigned long long end = definitions_at + 99 * 60;
  ASSERT_GT(definitions_at,
            static_cast<unsigned long long>(read_alone_buffers + 2) * default_read_ahead);
  std::string bytes = thread_drawing(3 << 20);
  ASSERT_EQ(bytes.size(), end + (3 << 20));
  {
    fuse_drawing_mount mount(dir_, bytes,
                             {{end, end + 1}, {end + (1 << 20), end + (1 << 20) + 512}});
    SKIP_WITHOUT_FUSE(mount);
    program_result r = run_tarveld(dir_.path(), {mount.drawing_argument(), "-O"});
    EXPECT_EQ(r.out, names(0, 60));
    EXPECT_EQ(r.status, 0);
    r = run_tarveld(dir_.path(), {mount.drawing_argument()});
    program_result sound = on_a_sound_disk(bytes, {});
    EXPECT_EQ(r.out, sound.out);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(mount.reads().find("EIO"), std::string::npos) << "the bad sectors were never met";
  }
  const unsigned long long d13_trailing = definitions_at + 99 * 13 + 39;
  fuse_drawing_mount mount(dir_, bytes, {{d13_trailing + 40, d13_trailing + 41}});
  SKIP_WITHOUT_FUSE(mount);
  program_result r = run_tarveld(dir_.path(), {mount.drawing_argument(), "-O"}, "N");
  EXPECT_EQ(r.out, names(0, 14) + fuse_device_question + std::string(9, '\xA5') + "\n0\n" +
                       repeated(fuse_device_question, 45));
  EXPECT_EQ(r.status, 4);
}

// A DXF drawing large enough to be read in pieces (its groups past
// dxf_pieces_from bulk reads are read by threads at their own offsets): a
// block DESK of four CHAIRs, then INSERTs of D0, D1 and DESK and lines in
// model space, to min_size bytes and a little more.
std::string pieces_drawing(dxf_test_form form, std::size_t min_size) {
  dxf_groups entities;
  for (int i = 0; i < 60; i++) {
    entities = entities + dxf_insert(i % 3 == 0 ? "DESK" : "D" + std::to_string(i % 2), 1 + i % 2) +
               dxf_groups{{0, "LINE"}, {8, "WALLS"}, {10, "1.5"}, {20, "2.5"}, {11, "3.5"}, {21, "4"}};
  }
  bool binary = form == dxf_test_form::binary;
  // A file's groups without the binary sentinel that dxf_file writes first.
  auto groups_of = [&](const dxf_groups& g) { return dxf_file(g, form).substr(binary ? 22 : 0); };
  std::string unit = groups_of(entities);
  std::string bytes = dxf_file(dxf_groups{{0, "SECTION"}, {2, "BLOCKS"}} +
                                   dxf_block("DESK", 0, dxf_insert("CHAIR", 2, 2)) +
                                   dxf_groups{{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
                               form);
  while (bytes.size() < min_size) bytes += unit;
  return bytes + groups_of({{0, "ENDSEC"}, {0, "EOF"}});
}

void force_dxf_threads(unsigned threads) {
  if (threads == 0) {
    ::unsetenv("TARVELD_DXF_THREADS");
  } else {
    ::setenv("TARVELD_DXF_THREADS", std::to_string(threads).c_str(), 1);
  }
}

// Whether a read that only a piece makes reached the disk: pieces read their
// blocks from the byte before, bulk reads from a whole multiple of theirs.
// The pieces of many threads are the smallest, and each begins a piece of
// fewer threads too.
bool pieces_were_read(const std::string& reads) {
  std::istringstream lines(reads);
  unsigned long long offset;
  std::string rest;
  const unsigned long long piece = dxf_piece_size(default_read_ahead, dxf_most_threads);
  while (lines >> offset && std::getline(lines, rest)) {
    if (offset >= dxf_pieces_from * default_read_ahead && offset % piece == piece - 1) return true;
  }
  return false;
}

// A sector inside a later piece fails for good: the drawing read with
// several threads asks the same questions as read with one, once each, and
// ends with the same output, account and status, ASCII and binary alike;
// a sector that fails once and then reads costs no question and gives the
// whole bill.
TEST_F(FuseDrawing, FailingReadsInsidePiecesAreAskedAsOneThreadAsks) {
  const unsigned long long pieces_from = dxf_pieces_from * default_read_ahead;
  const unsigned long long piece = dxf_piece_size(default_read_ahead, dxf_most_threads);
  const unsigned long long bad_at = pieces_from + 9 * piece + 777;
  for (dxf_test_form form : {dxf_test_form::ascii, dxf_test_form::binary}) {
    SCOPED_TRACE(form == dxf_test_form::ascii ? "ASCII" : "binary");
    std::string bytes = pieces_drawing(form, pieces_from + 16 * piece);
    ASSERT_GT(bytes.size(), bad_at + 4 * piece);
    // On a sound disk, by the same name.
    ::mkdir(dir_.file("sound").c_str(), 0755);
    ::mkdir(dir_.file("sound/mnt").c_str(), 0755);
    dir_.write("sound/mnt/PLAN.DWG", bytes);
    dir_.write("sound/tarveld.dat", fuse_file_bytes(dir_.file("tarveld.dat")));
    force_dxf_threads(1);
    program_result sound =
        run_tarveld(dir_.file("sound"), {fuse_drawing_mount::drawing_argument(), "-Fcsv"});
    ASSERT_EQ(sound.status, 0) << sound.err;
    ASSERT_NE(sound.out.find(",CHAIR,"), std::string::npos) << sound.out;
    {
      fuse_drawing_mount mount(dir_, bytes, {{bad_at, bad_at + 512}});
      SKIP_WITHOUT_FUSE(mount);
      for (const std::string& keys : {std::string("N"), std::string("YN")}) {
        force_dxf_threads(1);
        program_result one = run_tarveld(dir_.path(), {mount.drawing_argument(), "-Fcsv"}, keys);
        // With -Fcsv the questions go to standard error, out of the data.
        EXPECT_EQ(occurrences(one.err, "Drawing File: Input/output error\ntry again [Y/N]?"),
                  static_cast<int>(keys.size()))
            << one.err;
        EXPECT_EQ(one.status, 3);
        for (unsigned threads : {4u, 16u}) {
          SCOPED_TRACE("keys " + keys + ", threads " + std::to_string(threads));
          force_dxf_threads(threads);
          program_result many =
              run_tarveld(dir_.path(), {mount.drawing_argument(), "-Fcsv"}, keys);
          EXPECT_EQ(many.out, one.out);
          EXPECT_EQ(many.err, one.err);
          EXPECT_EQ(many.status, one.status);
        }
      }
      EXPECT_TRUE(pieces_were_read(mount.reads())) << "no piece was read on a thread";
    }
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE("fails once, threads " + std::to_string(threads));
      bad_range once = {bad_at, bad_at + 512, 1};
      fuse_drawing_mount mount(dir_, bytes, {once});
      SKIP_WITHOUT_FUSE(mount);
      force_dxf_threads(threads);
      program_result r = run_tarveld(dir_.path(), {mount.drawing_argument(), "-Fcsv"}, "N");
      EXPECT_EQ(r.out, sound.out);
      EXPECT_EQ(r.err, sound.err);
      EXPECT_EQ(r.status, 0);
      EXPECT_NE(mount.reads().find("EIO"), std::string::npos) << "the bad sector was never met";
    }
  }
  force_dxf_threads(0);
}

// A cost file on a disk that fails mid-way: its reading ends there, as at
// the end of the file (the legacy rules: status 0, the entries read), and
// the account says after which line; -S makes that 7.
TEST_F(FuseDrawing, ACostFileFailingMidwayIsSaid) {
  std::string costs;
  for (int i = 0; i < 400; i++) {
    costs += "D" + std::to_string(i) + "\n2.5 each, as the price list of the day has it\n";
  }
  // The loader reads 4096 bytes a call: the second call meets the bad byte.
  fuse_drawing_mount mount(dir_, costs, {{5000, 5001}});
  SKIP_WITHOUT_FUSE(mount);
  std::string drawing = sector_drawing(3, 0);
  dir_.write("SOUND.DWG", drawing);
  std::string option = "-C" + mount.drawing_argument();
  program_result r = run_tarveld(dir_.path(), {"SOUND.DWG", option});
  EXPECT_EQ(r.status, 0);
  long lines = std::count(costs.begin(), costs.begin() + 4096, '\n');
  EXPECT_NE(r.err.find("tarveld: " + mount.drawing_argument() +
                       ": reading ended at a read error after line " + std::to_string(lines) +
                       "; the entries after it are not in the bill\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(mount.reads().find("EIO"), std::string::npos);
  // The entries before the failure price the bill as on a sound disk.
  dir_.write("prices.dat", costs.substr(0, 4096));
  program_result sound = run_tarveld(dir_.path(), {"SOUND.DWG", "-Cprices.dat"});
  EXPECT_EQ(r.out, sound.out);
  EXPECT_EQ(run_tarveld(dir_.path(), {"SOUND.DWG", option, "-S"}).status, 7);
}

}  // namespace
