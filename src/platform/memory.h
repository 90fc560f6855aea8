// Memory that the program holds in large arrays.
#ifndef TARVELD_MEMORY_H
#define TARVELD_MEMORY_H

#include <cstddef>
#include <memory>
#include <vector>

// Asks the system to back the whole large pages within [p, p + size) with
// large pages where it can: an array of millions of entries read at random
// then misses the processor's address cache far less often, and one fault
// brings in 2 MiB where it brought in 4 KiB. A hint: where the system does
// not take it, nothing changes.
void advise_large_area(void* p, std::size_t size);

// Arrays from this size are advised as large areas.
constexpr std::size_t large_area_from = 4 * 1024 * 1024;

// The allocator of the arrays that grow with a drawing's names.
template <typename T>
struct large_area_allocator {
  using value_type = T;
  large_area_allocator() = default;
  template <typename U>
  large_area_allocator(const large_area_allocator<U>&) {}  // NOLINT: converts as allocators do
  T* allocate(std::size_t n) {
    T* p = std::allocator<T>().allocate(n);
    if (n >= large_area_from / sizeof(T)) advise_large_area(p, n * sizeof(T));
    return p;
  }
  void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
};
template <typename T, typename U>
bool operator==(const large_area_allocator<T>&, const large_area_allocator<U>&) {
  return true;
}
template <typename T, typename U>
bool operator!=(const large_area_allocator<T>&, const large_area_allocator<U>&) {
  return false;
}

template <typename T>
using large_vector = std::vector<T, large_area_allocator<T>>;

#endif  // TARVELD_MEMORY_H
