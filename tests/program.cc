// What the runners of the binary share, whatever the platform.
#include "program.h"

#include <chrono>
#include <string>

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  // The search resumes one character on, so overlapping matches count: "aa" stands twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

int live_program::wait_for(const std::string& text, int count, int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Counts over all output since the start, so text that came before this call counts too.
  while (occurrences(result_.out, text) < count) {
    if (std::chrono::steady_clock::now() > until) return 0;
    pump(50);
  }
  return 1;
}

program_result run_tarveld(const std::string& dir, const std::vector<std::string>& args,
                           const std::string& keys, bool null_input) {
  live_program p(dir, args, null_input);
  // With the null device as input, keys are dropped.
  if (!null_input) p.send(keys);
  return p.finish();
}
