// dxf_bench FILE: counts a DXF drawing read through read(2) in blocks of the
// read-ahead size, as the program reads it, and prints one "NAME QUANTITY"
// line per object; a failure goes to standard error, with status 1.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawing/block_source.h"
#include "drawing/drawing_file.h"
#include "dxf/dxf_count.h"

namespace {

class file_source : public block_source {
 public:
  explicit file_source(int fd) : fd_(fd), buffer_(default_read_ahead) {}
  block_status next(const unsigned char** data, std::size_t* size) override {
    ssize_t n;
    do {
      n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      std::perror("dxf_bench");
      return block_status::given_up;
    }
    if (n == 0) return block_status::end;
    *data = buffer_.data();
    *size = static_cast<std::size_t>(n);
    return block_status::bytes;
  }

 private:
  int fd_;
  std::vector<unsigned char> buffer_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_bench FILE\n");
    return 2;
  }
  int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  file_source source(fd);
  dxf_count_result r = count_dxf(&source);
  ::close(fd);
  if (r.outcome != dxf_outcome::counted) {
    std::fprintf(stderr, "%s: %s\n", argv[1],
                 r.outcome == dxf_outcome::given_up ? "read given up" : r.failure.c_str());
    return 1;
  }
  for (const dxf_object& o : r.objects) {
    std::printf("%s %llu\n", o.name.c_str(), static_cast<unsigned long long>(o.quantity));
  }
  if (r.missing_eof) std::fprintf(stderr, "%s: no 0 EOF after the last section\n", argv[1]);
  return 0;
}
