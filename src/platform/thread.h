// Threads that the program runs beside its own.
#ifndef TARVELD_THREAD_H
#define TARVELD_THREAD_H

#include <thread>

// Runs body on a new thread to which no signal is delivered, so that the
// handlers that put the terminal back run on the thread that changed it, as
// they would with no other thread. Returns a thread that is not joinable when
// the system starts none (a limit on threads): the caller then does the work
// itself.
std::thread start_quiet_thread(void (*body)(void* argument), void* argument);

// The processors that this program may run on (its affinity, which taskset
// or a container may narrow), at least 1.
unsigned usable_processors();

#endif  // TARVELD_THREAD_H
