// Threads on Windows, which delivers no signals to a program's threads: a
// console's Ctrl-C is handled on a thread that the system starts for it.
#include <system_error>
#include <utility>

#include "platform/thread.h"

std::thread start_quiet_thread(std::function<void()> body) {
  try {
    return std::thread(std::move(body));
  } catch (const std::system_error&) {
    return std::thread();
  }
}
