// Large pages on Windows need a privilege that a user's account seldom has
// and memory asked for as large pages from the start: arrays stay in
// ordinary pages, and grow by realloc.
#include <cstdlib>
#include <new>

#include "platform/memory.h"

void advise_large_area(void* p, std::size_t size) {
  (void)p;
  (void)size;
}

void* resize_large_area(void* p, std::size_t old_size, std::size_t new_size) {
  (void)old_size;
  if (new_size == 0) {
    std::free(p);
    return nullptr;
  }
  void* q = std::realloc(p, new_size);
  if (q == nullptr) throw std::bad_alloc();
  return q;
}
