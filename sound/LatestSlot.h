#pragma once
// The newest of a stream of items from one producer thread to one consumer thread, without
// locks or waiting (a triple buffer): the producer fills its own slot and swaps it in, the
// consumer swaps the newest one out when there is a new one. No slot is ever touched by both.

#include <array>
#include <atomic>

namespace orvesta::sound {

template <typename T>
class LatestSlot {
 public:
  // Producer: the slot to fill, then Publish to hand it over.
  T& Back() { return slots_[back_]; }
  void Publish() { back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex; }

  // Consumer: the newest item published since the last call, or null when there is none.
  const T* Take() {
    if ((middle_.load(std::memory_order_relaxed) & kFresh) == 0) {
      return nullptr;
    }
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
    return &slots_[front_];
  }

 private:
  static constexpr unsigned kIndex = 3;
  static constexpr unsigned kFresh = 4;
  std::array<T, 3> slots_{};
  std::atomic<unsigned> middle_{1};
  unsigned back_ = 0;   // producer only
  unsigned front_ = 2;  // consumer only
};

}  // namespace orvesta::sound
