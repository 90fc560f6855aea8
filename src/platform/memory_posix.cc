// Large pages on POSIX systems: Linux's transparent huge pages, which most
// systems give only to memory that asks for them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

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

// Linux moves a mapping's pages to a larger one (mremap); elsewhere, and
// where a sanitizer watches the C library's memory, arrays grow by realloc.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define TARVELD_WATCHED_MEMORY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVELD_WATCHED_MEMORY 1
#endif
#if defined(__linux__) && defined(MREMAP_MAYMOVE) && !defined(TARVELD_WATCHED_MEMORY)
#define TARVELD_MOVED_PAGES 1
#endif

namespace {

void* reallocated(void* p, std::size_t old_size, std::size_t new_size) {
  if (new_size == 0) {
    std::free(p);
    return nullptr;
  }
  void* q = std::realloc(p, new_size);
  if (q == nullptr) throw std::bad_alloc();
  if (new_size >= large_area_from && new_size > old_size) advise_large_area(q, new_size);
  return q;
}

#if defined(TARVELD_MOVED_PAGES)
std::size_t whole_pages(std::size_t n) {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (n + page - 1) / page * page;
}
#endif

}  // namespace

void* resize_large_area(void* p, std::size_t old_size, std::size_t new_size) {
#if defined(TARVELD_MOVED_PAGES)
  // From large_area_from on an array has a mapping of its own; below, it
  // is the C library's. Which one p is follows from old_size alone.
  bool was_mapped = p != nullptr && old_size >= large_area_from;
  bool mapped = new_size >= large_area_from;
  if (!was_mapped && !mapped) return reallocated(p, old_size, new_size);
  if (was_mapped && mapped) {
    // The mapping keeps its advice as it grows.
    void* q = ::mremap(p, whole_pages(old_size), whole_pages(new_size), MREMAP_MAYMOVE);
    if (q == MAP_FAILED) throw std::bad_alloc();
    return q;
  }
  if (was_mapped) {
    void* q = nullptr;
    if (new_size > 0) {
      q = std::malloc(new_size);
      if (q == nullptr) throw std::bad_alloc();
      std::memcpy(q, p, new_size);
    }
    ::munmap(p, whole_pages(old_size));
    return q;
  }
  void* q = ::mmap(nullptr, whole_pages(new_size), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (q == MAP_FAILED) throw std::bad_alloc();
  // Asked before the copy touches a page, of the whole mapping: advice on
  // a part of it would split it in two mappings, which mremap cannot grow
  // as one. Where they fit, its pages are large ones.
#if defined(MADV_HUGEPAGE)
  (void)::madvise(q, whole_pages(new_size), MADV_HUGEPAGE);
#endif
  if (old_size > 0) std::memcpy(q, p, old_size);
  std::free(p);
  return q;
#else
  return reallocated(p, old_size, new_size);
#endif
}
