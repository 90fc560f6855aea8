// What a writer puts on a stream, byte for byte.
#ifndef TARVELD_WRITTEN_TEXT_H
#define TARVELD_WRITTEN_TEXT_H

#include <cstdio>
#include <functional>
#include <string>

struct written_text {
  std::string bytes;
  bool accepted;  // what the writer returned
};

// Runs write on a temporary file opened in binary mode, so that nothing
// translates line ends on any platform, and reads back what it wrote.
written_text write_to_file(const std::function<bool(std::FILE*)>& write);

#endif  // TARVELD_WRITTEN_TEXT_H
