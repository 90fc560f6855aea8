// Threads on Windows, which delivers no signals to a program's threads: a
// console's Ctrl-C is handled on a thread that the system starts for it.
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
