#include "run/pipeline/event_channel.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

#include "os/wait.h"

namespace brevor {

template <typename Ready>
void EventChannel::Doze(std::atomic<std::uint32_t>& sleeps, std::atomic<std::uint32_t>& bell,
                        Ready ready) {
  const std::uint32_t rung = bell.load(std::memory_order_acquire);
  sleeps.store(1, std::memory_order_relaxed);
  // Paired with the fence in Ring: either this side sees what the other changed, or the other
  // sees `sleeps` set and rings, so no wake is lost between the look and the sleep.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (!ready()) WaitWhile(bell, rung);
  sleeps.store(0, std::memory_order_relaxed);
}

void EventChannel::Ring(const std::atomic<std::uint32_t>& sleeps,
                        std::atomic<std::uint32_t>& bell) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (sleeps.load(std::memory_order_relaxed) == 0) return;
  bell.fetch_add(1, std::memory_order_release);
  WakeOne(bell);
}

EventChannel::EventChannel(std::size_t capacity)
    : capacity_(std::bit_ceil(capacity)),
      batch_(capacity_ / 16),
      ring_(static_cast<char*>(std::malloc(capacity_))) {}

bool EventChannel::Put(Kind kind, std::string_view bytes) {
  assert(bytes.size() <= max_event());  // else it might never fit, and Put would wait for ever
  const std::size_t need = kHeader + bytes.size();
  const std::size_t offset = Offset(head_);
  // An event never straddles the ring's end: the padding before it counts as its room.
  const std::size_t pad = offset + need > capacity_ ? capacity_ - offset : 0;
  while (head_ + pad + need - released_seen_ > capacity_) {
    if (stopped()) return false;
    released_seen_ = released_.load(std::memory_order_acquire);
    if (head_ + pad + need - released_seen_ <= capacity_) break;
    Publish();  // the taker may be waiting for what is queued
    Doze(putter_sleeps_, putter_bell_,
         [&] { return released_.load(std::memory_order_acquire) != released_seen_ || stopped(); });
  }
  if (stopped()) return false;
  if (pad != 0) {
    ring_[offset] = static_cast<char>(kWrap);
    head_ += pad;
  }
  char* at = ring_.get() + Offset(head_);
  const auto size = static_cast<std::uint32_t>(bytes.size());
  at[0] = static_cast<char>(kind);
  std::memcpy(at + 1, &size, sizeof size);
  if (size != 0) std::memcpy(at + kHeader, bytes.data(), size);
  head_ += need;
  // What this side sees of the protocol: released <= published <= head, head - released <=
  // capacity (the released count it knows may only lag behind the true one).
  assert(released_seen_ <= last_published_ && last_published_ <= head_);
  assert(head_ - released_seen_ <= capacity_);
  // In steps, so that a taker that keeps busy is seldom told; at once to one that waits, so
  // that it writes while this thread computes from the first line on.
  if (head_ - last_published_ >= batch_ || taker_sleeps_.load(std::memory_order_relaxed) != 0) {
    Publish();
  }
  return true;
}

void EventChannel::Finish() {
  Put(Kind::kEnd, {});
  Publish();
}

void EventChannel::WaitUntilWritten() {
  Publish();
  // The taker gives back what it took once it has dealt with it and finds nothing more.
  while (released_seen_ < head_ && !stopped()) {
    released_seen_ = released_.load(std::memory_order_acquire);
    if (released_seen_ >= head_) break;
    Doze(putter_sleeps_, putter_bell_,
         [&] { return released_.load(std::memory_order_acquire) != released_seen_ || stopped(); });
  }
}

void EventChannel::Publish() {
  if (last_published_ == head_) return;
  last_published_ = head_;
  published_.store(head_, std::memory_order_release);
  Ring(taker_sleeps_, taker_bell_);
}

EventChannel::Event EventChannel::Next() {
  tail_ += last_size_;
  last_size_ = 0;
  if (tail_ - last_released_ >= batch_) Release();
  while (true) {
    while (tail_ == published_seen_) {
      published_seen_ = published_.load(std::memory_order_acquire);
      if (tail_ != published_seen_) break;
      Release();  // the putter may be waiting for room
      Doze(taker_sleeps_, taker_bell_,
           [&] { return published_.load(std::memory_order_acquire) != tail_; });
    }
    const std::size_t offset = Offset(tail_);
    const char* at = ring_.get() + offset;
    if (static_cast<std::uint8_t>(at[0]) == kWrap) {
      tail_ += capacity_ - offset;
      continue;
    }
    std::uint32_t size;
    std::memcpy(&size, at + 1, sizeof size);
    const auto kind = static_cast<Kind>(at[0]);
    last_size_ = kHeader + size;
    if (kind == Kind::kEnd) {
      // No Next follows the end: it is given back at once, so that a putter settling on it
      // learns that everything before it is dealt with.
      tail_ += last_size_;
      last_size_ = 0;
      Release();
    }
    // released <= tail, and the event handed out lies wholly within what was published.
    assert(last_released_ <= tail_ && tail_ + last_size_ <= published_seen_);
    return {kind, std::string_view(at + kHeader, size)};
  }
}

void EventChannel::Release() {
  if (last_released_ == tail_) return;
  last_released_ = tail_;
  released_.store(tail_, std::memory_order_release);
  Ring(putter_sleeps_, putter_bell_);
}

void EventChannel::Stop() {
  stopped_.store(true, std::memory_order_release);
  // Wakes a putter that waits for room; it finds the channel stopped.
  released_.store(std::numeric_limits<std::uint64_t>::max(), std::memory_order_release);
  putter_bell_.fetch_add(1, std::memory_order_release);
  WakeOne(putter_bell_);
}

}  // namespace brevor
