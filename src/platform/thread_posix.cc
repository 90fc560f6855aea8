// Threads on POSIX systems.
#include <pthread.h>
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
