#pragma once
// A fixed ring of items from one producer thread to one consumer thread, without locks: the
// producer owns the head, the consumer the tail, and each publishes its index with release
// order after touching an item. All storage is made up front, so neither side allocates.

#include <array>
#include <atomic>
#include <cstddef>

namespace orvesta::sound {

template <typename T, std::size_t Capacity>
class SpscRing {
  static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "a power of two");

 public:
  // Producer. False, and nothing stored, when the consumer has left the ring full.
  bool Push(const T& item) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == Capacity) {
      return false;
    }
    items_[head % Capacity] = item;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer: how many items wait, and the i-th of them (0 the oldest); null past the last.
  std::size_t Size() const {
    return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_relaxed);
  }
  const T* Peek(std::size_t i) const {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (i >= head_.load(std::memory_order_acquire) - tail) {
      return nullptr;
    }
    return &items_[(tail + i) % Capacity];
  }
  // Consumer: lets go of the oldest item (there must be one).
  void Pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

 private:
  std::array<T, Capacity> items_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace orvesta::sound
