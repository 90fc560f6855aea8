// Large pages on POSIX systems: Linux's transparent huge pages, which most
// systems give only to memory that asks for them.
#include <sys/mman.h>

#include <cstdint>

#include "platform/memory.h"

void advise_large_area(void* p, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  // 2 MiB, the large page of x86-64 and of ARM64 with 4 KiB pages; a
  // system with larger ones uses them only where they fit.
  const std::uintptr_t large_page = 2 * 1024 * 1024;
  std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
  std::uintptr_t from = (start + large_page - 1) & ~(large_page - 1);
  std::uintptr_t to = (start + size) & ~(large_page - 1);
  // A refusal (an old kernel, one built without them) changes nothing.
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)size;
#endif
}
