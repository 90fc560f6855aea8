// Memory that the program holds in large arrays.
#ifndef TARVELD_MEMORY_H
#define TARVELD_MEMORY_H

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Asks the system to back the whole large pages within [p, p + size) with
// large pages where it can: an array of millions of entries read at random
// then misses the processor's address cache far less often, and one fault
// brings in 2 MiB where it brought in 4 KiB. A hint: where the system does
// not take it, nothing changes.
void advise_large_area(void* p, std::size_t size);

// Arrays from this size are advised as large areas.
constexpr std::size_t large_area_from = 2 * 1024 * 1024;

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

// The bytes of an array of plain values, grown or shrunk to new_size from
// old_size (null p and 0 old_size: a new one; 0 new_size: let go, and null
// is returned): from large_area_from on, in an area of its own whose pages
// the system moves where it grows rather than copying them, so that the
// old and the new array are never both in memory, advised as a large area.
// Throws std::bad_alloc when memory runs out, with p as it was.
void* resize_large_area(void* p, std::size_t old_size, std::size_t new_size);

// An array of plain values (copied as bytes, nothing to destroy) that may
// grow to millions: as std::vector, but grown through resize_large_area.
template <typename T>
class large_array {
  static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                "a large_array holds plain values");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  large_array() = default;
  explicit large_array(std::size_t n) { resize(n); }
  large_array(std::size_t n, const T& value) { resize(n, value); }
  large_array(const large_array& o) { assign(o.begin(), o.end()); }
  large_array(large_array&& o) noexcept { swap(o); }
  large_array& operator=(large_array o) noexcept {
    swap(o);
    return *this;
  }
  ~large_array() { resize_large_area(data_, capacity_ * sizeof(T), 0); }

  void swap(large_array& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(capacity_, o.capacity_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    if (n > max_size()) throw std::bad_alloc();
    data_ = static_cast<T*>(resize_large_area(data_, capacity_ * sizeof(T), n * sizeof(T)));
    capacity_ = n;
  }
  // Lets go of the room past the values: an array that is done growing
  // then holds no more memory than its values need.
  void shrink_to_fit() {
    if (capacity_ == size_) return;
    data_ = static_cast<T*>(resize_large_area(data_, capacity_ * sizeof(T), size_ * sizeof(T)));
    capacity_ = size_;
  }
  void clear() { size_ = 0; }
  void pop_back() { size_--; }
  void resize(std::size_t n) {
    reserve(n);
    for (std::size_t i = size_; i < n; i++) ::new (static_cast<void*>(data_ + i)) T();
    size_ = n;
  }
  void resize(std::size_t n, const T& value) {
    T v = value;  // value may lie within the array, which may move
    reserve(n);
    for (std::size_t i = size_; i < n; i++) data_[i] = v;
    size_ = n;
  }
  void assign(std::size_t n, const T& value) {
    T v = value;
    clear();
    resize(n, v);
  }
  template <typename input, typename = std::enable_if_t<!std::is_integral<input>::value>>
  void assign(input first, input last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  void push_back(const T& value) {
    if (size_ == capacity_) {
      T v = value;
      grow();
      data_[size_++] = v;
      return;
    }
    data_[size_++] = value;
  }
  template <typename... args>
  T& emplace_back(args&&... a) {
    if (size_ == capacity_) {
      T made(std::forward<args>(a)...);  // from values that may lie within the array
      grow();
      data_[size_] = made;
      return data_[size_++];
    }
    T* made = ::new (static_cast<void*>(data_ + size_)) T(std::forward<args>(a)...);
    size_++;
    return *made;
  }

 private:
  static constexpr std::size_t max_size() { return static_cast<std::size_t>(-1) / 2 / sizeof(T); }
  // Twice the room each time, as std::vector grows: the pages past the
  // values are not touched, and cost no memory, until they are written.
  void grow() { reserve(capacity_ < 16 ? 16 : capacity_ * 2); }

  T* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

template <typename T>
void swap(large_array<T>& a, large_array<T>& b) noexcept {
  a.swap(b);
}

#endif  // TARVELD_MEMORY_H
