// Threads on POSIX systems.
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <system_error>
#include <utility>

#include "platform/thread.h"

// A new thread inherits the signal mask of the thread that starts it: every
// signal is blocked for as long as it takes to start one.
std::thread start_quiet_thread(void (*body)(void* argument), void* argument) {
  sigset_t all, kept;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &kept);
  std::thread started;
  try {
    started = std::thread(body, argument);
  } catch (const std::system_error&) {
    // Not joinable: the caller reads on its own thread.
  }
  ::pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  return started;
}

unsigned usable_processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
#endif
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}
