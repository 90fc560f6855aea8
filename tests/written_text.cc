/*
 * Lends the writer a temporary file, then reads everything back, even when the writer returns
 * false.
 */
#include "written_text.h"

#include <stdexcept>

written_text write_to_file(const std::function<bool(std::FILE*)>& write) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("tmpfile failed");
  written_text result{"", write(file)};
  // Repositioning is also what lets reads follow writes on one stream.
  std::rewind(file);
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) result.bytes.append(block, got);
  std::fclose(file);
  return result;
}
