// Description slices condensed ahead of the run's turn, on worker threads: the run reads lines
// in batches, hands each batch to the workers, and takes the condensed pieces back in order
// while the workers go on with the next batches. A pool without workers has the reading thread
// condense each batch as it hands it over, still beside the assembling. Condensing a slice
// depends on nothing but the slice, so what comes back is exactly what condensing in turn would
// give, warnings included.
#ifndef BREVOR_RUN_PIPELINE_CONDENSE_POOL_H_
#define BREVOR_RUN_PIPELINE_CONDENSE_POOL_H_

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "condense/slice/description_field.h"
#include "listing/desc_queue.h"
#include "listing/entry_assembly.h"

namespace brevor {

/// One line as the assembly needs it: what its read consumed, the columns an entry line keeps,
/// and the piece condensing made of its slice. Two cache lines, so that handing it from thread
/// to thread moves little.
struct alignas(64) PreparedLine {
  std::int64_t bytes;         // what the read consumed
  std::uint16_t length;       // the piece's clipped length: 0 when nothing is left of it
  bool blank;                 // the line holds only blanks
  bool warned;                // condensing typed something, kept in the batch's warnings
  std::array<char, 33> head;  // columns 1 to 33
  // Columns 34 to 83 as read; the workers put the piece, its first 46 characters, in their place.
  std::array<char, 50> slice;
};
static_assert(sizeof(PreparedLine) == 128);

/// Lines as NextLine read them, and what condensing made of their slices.
struct LineBatch {
  static constexpr std::size_t kLines = 1024;

  // Filled by the reading before the batch is handed over.
  std::size_t count = 0;
  std::uint16_t failure = 0;  // the code of a read that failed after the lines, other than the end
  bool last = false;          // no batch follows
  std::array<PreparedLine, kLines> lines;

  // Filled by the workers: what condensing a line's slice typed, where it typed anything.
  std::array<std::string, kLines> warnings;
  std::atomic<bool> out_of_memory{false};
};

class CondensePool {
 public:
  static constexpr std::size_t kSlots = 4;  // being read, being condensed, being assembled

  /// Starts `workers` threads; with none, Submit condenses the batch on the calling thread.
  explicit CondensePool(std::size_t workers);
  ~CondensePool();
  CondensePool(const CondensePool&) = delete;
  CondensePool& operator=(const CondensePool&) = delete;

  /// The batch of sequence number `seq` (0, 1, 2, ...), which shares its slot with seq + 3.
  LineBatch& batch(std::uint64_t seq) { return slots_[seq % kSlots]; }
  /// Batch `seq` is filled: the workers condense it. Called in sequence order.
  void Submit(std::uint64_t seq);
  /// Waits until batch `seq` is condensed. Throws std::bad_alloc when memory ran out there.
  void Wait(std::uint64_t seq);

 private:
  void Work(std::size_t worker);
  void Stop();

  const std::size_t workers_;
  const bool on_submitting_thread_;
  std::unique_ptr<LineBatch[]> slots_;
  std::array<std::atomic<std::uint32_t>, kSlots> done_{};  // workers finished with the slot
  std::atomic<std::uint64_t> submitted_{0};                // batches handed over
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
};

/// The assembly's condenser for a batch the pool condensed: gives line `index` its piece.
class Precondensed final : public SliceCondenser {
 public:
  void Use(const LineBatch& batch, std::size_t index) {
    batch_ = &batch;
    index_ = index;
  }
  std::size_t Condense(DescriptionField& line, Console& console) override;

 private:
  const LineBatch* batch_ = nullptr;
  std::size_t index_ = 0;
};

}  // namespace brevor

#endif  // BREVOR_RUN_PIPELINE_CONDENSE_POOL_H_
