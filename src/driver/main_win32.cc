// The entry point on Windows. The command line is taken as the system keeps
// it, in UTF-16: through main it would come in the ANSI code page, which has
// no characters for a Japanese name on a Western system, and the name could
// not be opened. Inside the program every name is UTF-8, converted here once.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/host.h"

namespace {

// A lone surrogate, which no name can hold, becomes U+FFFD.
std::string to_utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], n, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(n - 1));
  return utf8;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  prepare_host();
  real_host host;
  std::vector<std::string> args;
  for (int i = 0; i < argc; i++) args.push_back(to_utf8(argv[i]));
  std::vector<char*> utf8_argv;
  for (std::string& a : args) utf8_argv.push_back(&a[0]);
  utf8_argv.push_back(nullptr);
  run_environment env{host.services(), stdout};
  env.dxf_threads = forced_dxf_threads();
  return tarveld_run(argc, utf8_argv.data(), env);
}
