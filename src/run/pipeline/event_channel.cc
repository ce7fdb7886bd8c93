#include "run/pipeline/event_channel.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

#include "os/wait.h"

namespace brevor {

namespace {

// How often a thread that runs out of work looks again before it sleeps: some tens of
// microseconds, about what the other thread takes for a few lines. Two threads that keep pace
// then hand over without a system call; one that waits longer sleeps, and is woken once.
constexpr int kSpinLooks = 2000;

// A thread asleep for want of events is woken once this many bytes wait for it (or at once,
// when the putter settles or finishes), not for each event.
constexpr std::uint64_t kWakeTakerAfter = 4096;

}  // namespace

template <typename Ready>
void EventChannel::Wait(std::atomic<std::uint32_t>& state, std::atomic<std::uint32_t>& bell,
                        Ready ready) {
  state.store(kSpins, std::memory_order_relaxed);
  for (int look = 0; look < kSpinLooks; ++look) {
    if (ready()) {
      state.store(kBusy, std::memory_order_relaxed);
      return;
    }
    Relax();
  }
  const std::uint32_t rung = bell.load(std::memory_order_acquire);
  // Sequentially consistent, as are the count that `ready` looks at and the other side's look
  // at `state` after it changed that count (Publish, Release): either this side sees the
  // change, or the other sees kSleeps and rings, so no wake is lost between the look and the
  // sleep.
  state.store(kSleeps, std::memory_order_seq_cst);
  while (!ready()) {
    WaitWhile(bell, rung);
    if (bell.load(std::memory_order_acquire) != rung) break;  // rung: the caller looks again
  }
  state.store(kBusy, std::memory_order_relaxed);
}

void EventChannel::Ring(std::atomic<std::uint32_t>& bell) {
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
    // Woken once a quarter of the ring is free (or this event fits, if it is larger).
    const std::uint64_t wanted =
        head_ + pad + std::max<std::uint64_t>(need, capacity_ / 4) - capacity_;
    putter_wants_.store(wanted, std::memory_order_relaxed);
    Wait(putter_state_, putter_bell_,
         [&] { return released_.load(std::memory_order_seq_cst) >= wanted || stopped(); });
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
  // In steps, so that a taker that keeps busy is seldom told; at once to one that looks for
  // more, so that it writes while this thread computes from the first line on; in small steps
  // to one that sleeps, which each hand-over wakes.
  const std::uint64_t queued = head_ - last_published_;
  if (queued >= batch_) {
    Publish();
  } else if (const std::uint32_t taker = taker_state_.load(std::memory_order_relaxed);
             taker == kSpins || (taker == kSleeps && queued >= kWakeTakerAfter)) {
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
    const std::uint64_t wanted = head_;
    putter_wants_.store(wanted, std::memory_order_relaxed);
    Wait(putter_state_, putter_bell_,
         [&] { return released_.load(std::memory_order_seq_cst) >= wanted || stopped(); });
  }
}

void EventChannel::Publish() {
  if (last_published_ == head_) return;
  last_published_ = head_;
  published_.store(head_, std::memory_order_seq_cst);  // see Wait
  if (taker_state_.load(std::memory_order_seq_cst) == kSleeps) Ring(taker_bell_);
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
      Wait(taker_state_, taker_bell_,
           [&] { return published_.load(std::memory_order_seq_cst) != tail_; });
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
  released_.store(tail_, std::memory_order_seq_cst);  // see Wait
  if (putter_state_.load(std::memory_order_seq_cst) == kSleeps &&
      tail_ >= putter_wants_.load(std::memory_order_relaxed)) {
    Ring(putter_bell_);
  }
}

void EventChannel::Stop() {
  stopped_.store(true, std::memory_order_release);
  // Wakes a putter that waits for room; it finds the channel stopped.
  released_.store(std::numeric_limits<std::uint64_t>::max(), std::memory_order_release);
  Ring(putter_bell_);
}

}  // namespace brevor
