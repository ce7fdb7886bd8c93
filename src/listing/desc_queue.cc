/*
 * Keeps the live pieces at the tail of one vector, from front_ on, so taking the oldest moves no
 * element. Each call first resets the caller's error state, and a delete acts on the element the
 * last successful get fetched.
 */
#include "listing/desc_queue.h"

#include <new>

namespace brevor {

void DescQueue::QueueClear(ErrorState& error) {
  error.Reset();
  items_.clear();
  front_ = 0;
  fetched_ = kNone;
}

std::size_t DescQueue::QueueCount(ErrorState& error) {
  error.Reset();
  return items_.size() - front_;
}

void DescQueue::QueueGet(std::size_t n, DescElement& into, ErrorState& error) {
  error.Reset();
  if (n == 0 || n > items_.size() - front_) {
    error.Fail(kEntryNotFound);
    return;
  }
  fetched_ = front_ + n - 1;
  into = items_[fetched_];
}

void DescQueue::QueueDelete(ErrorState& error) {
  error.Reset();
  if (fetched_ == kNone) {
    error.Fail(kEntryNotFound);
    return;
  }
  if (fetched_ == front_) {
    ++front_;
  } else {
    // The later elements move down one place; front_ stays right because the erased one lies
    // behind it.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(fetched_));
  }
  // The index is used up, so another delete needs a new get.
  fetched_ = kNone;
}

void DescQueue::QueueAdd(const DescElement& from, ErrorState& error) {
  error.Reset();
  if (items_.size() - front_ >= kMaxElements) {
    error.Fail(FileStatus(kInsufficientMemory, 0, FailureCause::kQueueFull));
    return;
  }
  try {
    items_.push_back(from);
  } catch (const std::bad_alloc&) {
    error.Fail(kInsufficientMemory);
  }
}

}  // namespace brevor
