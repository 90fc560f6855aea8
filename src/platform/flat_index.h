// An index from small fixed-size keys (a few numbers) to the position of
// what each key names in an array of its own, for the maps that take an
// entry for each of millions of placements.
#ifndef TARVELD_FLAT_INDEX_H
#define TARVELD_FLAT_INDEX_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/memory.h"

// One table of open addressing, probed in a row and doubled at half full:
// no allocation for each key, where a node-based map makes one and follows
// a pointer for each probe. Keys are plain values compared with ==; hash
// gives a number for a key, which the index mixes again, so that a hash
// whose low bits vary little still spreads the keys. Positions are below
// 0xFFFFFFFF. Nothing is ever taken out but by clear.
template <typename key, typename hash>
class flat_index {
 public:
  // The position kept for k, or nullptr; valid until the next emplace.
  std::uint32_t* find(const key& k) {
    if (slots_.empty()) return nullptr;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(k) & mask;; i = (i + 1) & mask) {
      slot& s = slots_[i];
      if (s.stored == 0) return nullptr;
      if (s.k == k) return &s.stored_position;
    }
  }
  const std::uint32_t* find(const key& k) const { return const_cast<flat_index*>(this)->find(k); }

  // The position kept for k, and true when it was not there and position
  // is kept for it now. Throws std::bad_alloc when memory runs out, or for
  // a position that cannot be kept, with the index as it was.
  std::pair<std::uint32_t*, bool> emplace(const key& k, std::size_t position) {
    if (position >= 0xFFFFFFFFu) throw std::bad_alloc();
    if ((size_ + 1) * 2 > slots_.size()) grow();
    std::size_t mask = slots_.size() - 1;
    std::size_t i = home(k) & mask;
    for (;; i = (i + 1) & mask) {
      slot& s = slots_[i];
      if (s.stored == 0) break;
      if (s.k == k) return {&s.stored_position, false};
    }
    slot& s = slots_[i];
    s.k = k;
    s.stored = 1;
    s.stored_position = static_cast<std::uint32_t>(position);
    size_++;
    return {&s.stored_position, true};
  }

  std::size_t size() const { return size_; }
  // The most slots a lookup of a key held has to look at.
  std::size_t longest_probe() const {
    std::size_t longest = 0, mask = slots_.size() - 1;
    for (std::size_t i = 0; i < slots_.size(); i++) {
      if (slots_[i].stored == 0) continue;
      std::size_t probe = ((i - (home(slots_[i].k) & mask)) & mask) + 1;
      if (probe > longest) longest = probe;
    }
    return longest;
  }
  // Forgets every key and lets go of the table.
  void clear() {
    large_array<slot>().swap(slots_);
    size_ = 0;
  }

 private:
  struct slot {
    key k;
    std::uint32_t stored;  // 0: the slot is free
    std::uint32_t stored_position;
  };
  // The finish of MurmurHash3, which moves every bit of the hash into the
  // low bits that choose the slot.
  static std::size_t home(const key& k) {
    std::uint64_t h = static_cast<std::uint64_t>(hash()(k));
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::size_t>(h ^ (h >> 33));
  }
  void grow() {
    large_array<slot> bigger(slots_.empty() ? 16 : slots_.size() * 2, slot{key{}, 0, 0});
    std::size_t mask = bigger.size() - 1;
    for (const slot& s : slots_) {
      if (s.stored == 0) continue;
      std::size_t i = home(s.k) & mask;
      while (bigger[i].stored != 0) i = (i + 1) & mask;
      bigger[i] = s;
    }
    slots_.swap(bigger);
  }

  large_array<slot> slots_;
  std::size_t size_ = 0;
};

#endif  // TARVELD_FLAT_INDEX_H
