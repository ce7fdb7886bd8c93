// The condensed description pieces of the pending file entry, oldest first.
#ifndef BREVOR_LISTING_DESC_QUEUE_H_
#define BREVOR_LISTING_DESC_QUEUE_H_

#include <array>
#include <cstddef>
#include <vector>

#include "text/field/fields.h"
#include "text/file/error_state.h"

namespace brevor {

using DescElement = PaddedString<46>;

class DescQueue {
 public:
  static constexpr std::size_t kMaxElements = 65535;

  /// Removes every element; the storage is kept for the next entry.
  void QueueClear(ErrorState& error);
  std::size_t QueueCount(ErrorState& error);
  /// Copies element n (1 is the oldest) into `into`; fails with 30 when there is none.
  void QueueGet(std::size_t n, DescElement& into, ErrorState& error);
  /// Removes the element the last QueueGet fetched; fails with 30 when none was fetched.
  void QueueDelete(ErrorState& error);
  /// Appends a copy of `from`; fails with 8 when the queue is full or memory runs out.
  void QueueAdd(const DescElement& from, ErrorState& error);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Elements live at [front_, items_.size()); taking the oldest only moves front_.
  std::vector<DescElement> items_;
  std::size_t front_ = 0;
  std::size_t fetched_ = kNone;
};

}  // namespace brevor

#endif  // BREVOR_LISTING_DESC_QUEUE_H_
