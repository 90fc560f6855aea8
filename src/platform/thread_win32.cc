// Threads on Windows, which delivers no signals to a program's threads: a
// console's Ctrl-C is handled on a thread that the system starts for it.
#include <windows.h>

#include <system_error>
#include <utility>

#include "platform/thread.h"

std::thread start_quiet_thread(void (*body)(void* argument), void* argument) {
  try {
    return std::thread(body, argument);
  } catch (const std::system_error&) {
    return std::thread();
  }
}

unsigned usable_processors() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned n = 0;
    for (; process != 0; process &= process - 1) n++;
    return n;
  }
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}
