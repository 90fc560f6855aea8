// A one-file FUSE filesystem for the tests: it serves a drawing whose chosen
// byte ranges fail with EIO, the way a disk with bad sectors does, and logs
// every read that reaches it.
//
//   fuse_drawing SOURCE NAME MOUNTPOINT LOG HEAL [max_read=N] [FROM-TO[/TIMES] ...]
//
// SOURCE is read once at start and served read-only as MOUNTPOINT/NAME. A
// read that touches a byte in [FROM, TO) fails until the file HEAL exists
// (the operator "put in a good disk"); with /TIMES, only the first TIMES
// reads that touch it fail (a sector that reads on a retry). Each read is
// logged to LOG as "OFFSET SIZE ok|EIO". The file is opened with direct_io,
// so every read(2) of the program becomes a read here: nothing is served
// from the page cache and nothing is read ahead behind the program's back.
// Runs in the foreground, single-threaded, until SIGTERM (libfuse then
// unmounts). max_read=N has the kernel split reads into requests of at most
// N bytes, so that a long read can end short at a bad sector, as on a disk.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct bad_range {
  unsigned long long from, to;
  long times;  // the reads still to fail; -1 for all until healed
};

std::string contents;
std::string file_path;  // "/NAME"
std::string heal_path;
std::FILE* log_file = nullptr;
std::vector<bad_range> bad;
unsigned max_read = 0;  // 0: the kernel's own

bool healed() {
  struct stat st;
  return ::stat(heal_path.c_str(), &st) == 0;
}

int fs_getattr(const char* path, struct stat* st, struct fuse_file_info*) {
  std::memset(st, 0, sizeof *st);
  if (std::strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  if (file_path == path) {
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    st->st_size = static_cast<off_t>(contents.size());
    return 0;
  }
  return -ENOENT;
}

int fs_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, struct fuse_file_info*,
               enum fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(buf, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buf, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buf, file_path.c_str() + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int fs_open(const char* path, struct fuse_file_info* fi) {
  if (file_path != path) return -ENOENT;
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EACCES;
  fi->direct_io = 1;
  return 0;
}

int fs_read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info*) {
  if (file_path != path) return -ENOENT;
  unsigned long long from = static_cast<unsigned long long>(offset);
  unsigned long long end = contents.size();
  unsigned long long to = from + size < end ? from + size : end;
  if (from > end) from = to = end;
  bool fails = false;
  if (to > from && !healed()) {
    for (bad_range& r : bad) {
      if (r.from < to && from < r.to && r.times != 0) {
        fails = true;
        if (r.times > 0) r.times--;
      }
    }
  }
  std::fprintf(log_file, "%llu %zu %s\n", from, size, fails ? "EIO" : "ok");
  std::fflush(log_file);
  if (fails) return -EIO;
  std::memcpy(buf, contents.data() + from, static_cast<size_t>(to - from));
  return static_cast<int>(to - from);
}

void* fs_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
  if (max_read != 0) conn->max_read = max_read;
  cfg->direct_io = 1;
  cfg->kernel_cache = 0;
  cfg->attr_timeout = 0;
  cfg->entry_timeout = 0;
  cfg->negative_timeout = 0;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s SOURCE NAME MOUNTPOINT LOG HEAL [FROM-TO[/TIMES] ...]\n",
                 argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream whole;
  whole << in.rdbuf();
  contents = whole.str();
  file_path = std::string("/") + argv[2];
  log_file = std::fopen(argv[4], "w");
  if (log_file == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[4]);
    return 2;
  }
  heal_path = argv[5];
  int first_range = 6;
  if (argc > 6 && std::sscanf(argv[6], "max_read=%u", &max_read) == 1) first_range = 7;
  for (int i = first_range; i < argc; i++) {
    bad_range r = {0, 0, -1};
    int fields = std::sscanf(argv[i], "%llu-%llu/%ld", &r.from, &r.to, &r.times);
    if (fields < 2 || r.from >= r.to || (fields == 3 && r.times < 1)) {
      std::fprintf(stderr, "bad range %s\n", argv[i]);
      return 2;
    }
    bad.push_back(r);
  }

  struct fuse_operations ops;
  std::memset(&ops, 0, sizeof ops);
  ops.getattr = fs_getattr;
  ops.readdir = fs_readdir;
  ops.open = fs_open;
  ops.read = fs_read;
  ops.init = fs_init;

  // Foreground and single-threaded: the test owns this process and ends it
  // with SIGTERM; one thread keeps the log in the order of the reads.
  std::string fsname = "fsname=tarveld-test";
  if (max_read != 0) fsname += ",max_read=" + std::to_string(max_read);
  char* fuse_argv[] = {argv[0],
                       const_cast<char*>("-f"),
                       const_cast<char*>("-s"),
                       const_cast<char*>("-o"),
                       const_cast<char*>(fsname.c_str()),
                       argv[3],
                       nullptr};
  return fuse_main(6, fuse_argv, &ops, nullptr);
}
