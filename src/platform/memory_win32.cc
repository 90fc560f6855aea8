// Large pages on Windows need a privilege that a user's account seldom has
// and memory asked for as large pages from the start: arrays stay in
// ordinary pages.
#include "platform/memory.h"

void advise_large_area(void* p, std::size_t size) {
  (void)p;
  (void)size;
}
