// Description slices condensed ahead of the run's turn, on worker threads: the run reads lines
// in batches, hands each batch to the workers, and takes the condensed pieces back in order
// while the workers go on with the next batches. A pool without workers has the reading thread
// condense each batch as it hands it over, and the assembling thread take the rest of it when
// it gets there first. Condensing a slice depends on nothing but the slice, so what comes back
// is exactly what condensing in turn would give, warnings included.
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
#include "os/error_code.h"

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

/// Writes `from` into a batch's line `to`. A batch's lines were last read or written on other
/// cores, and ordinary stores would wait, one line after the other, for each cache line to come
/// over before they are done (held to two processors, a tenth of the run's processor time).
/// Where the processor has them, streaming stores write the line without fetching it; Submit
/// makes them visible before the batch is handed over. Sanitized builds copy plainly, so that
/// their checks see every write.
void StoreLine(PreparedLine& to, const PreparedLine& from);

/// Lines as NextLine read them, and what condensing made of their slices.
struct LineBatch {
  static constexpr std::size_t kLines = 1024;

  // Filled by the reading before the batch is handed over.
  std::size_t count = 0;
  FileStatus failure;  // a read that failed after the lines, other than at the end
  bool last = false;   // no batch follows
  std::array<PreparedLine, kLines> lines;

  // Filled by the workers: what condensing a line's slice typed, where it typed anything.
  std::array<std::string, kLines> warnings;
  std::atomic<bool> out_of_memory{false};
};

class CondensePool {
 public:
  static constexpr std::size_t kSlots = 4;  // being read, being condensed, being assembled

  /// Lines taken at a time where two threads share a batch's condensing.
  static constexpr std::size_t kChunk = 32;

  /// Starts `workers` threads. With none, the thread that submits a batch and the one that
  /// waits for it condense it between them, kChunk lines at a time, whichever gets there first.
  explicit CondensePool(std::size_t workers);
  /// Whether the batches could be had (and the workers started). Their memory is asked of the
  /// system as such, so that batches refused leave the run free to go on one thread instead.
  bool ready() const { return slots_ != nullptr; }
  ~CondensePool();
  CondensePool(const CondensePool&) = delete;
  CondensePool& operator=(const CondensePool&) = delete;

  /// The batch of sequence number `seq` (0, 1, 2, ...), which shares its slot with seq + 3.
  LineBatch& batch(std::uint64_t seq) { return slots_[seq % kSlots]; }
  /// Batch `seq` is filled: the workers condense it (without workers, this thread takes part).
  /// Called in sequence order, by one thread.
  void Submit(std::uint64_t seq);
  /// Waits until batch `seq` is condensed (without workers, taking part). Throws std::bad_alloc
  /// when memory ran out there. Called in sequence order, by one thread.
  void Wait(std::uint64_t seq);

 private:
  void Work(std::size_t worker);
  void Stop();
  // Condenses chunks of batch `seq` that no thread has taken yet, until none is left.
  void CondenseChunks(std::uint64_t seq);
  static std::size_t Chunks(const LineBatch& b) { return (b.count + kChunk - 1) / kChunk; }

  // No workers: the submitting and the waiting thread share the condensing.
  bool shared() const { return workers_ == 0; }

  const std::size_t workers_;
  struct Release {
    void operator()(LineBatch* slots) const;
  };
  std::unique_ptr<LineBatch[], Release> slots_;
  // Per slot: workers finished with it, or where the condensing is shared, chunks finished.
  std::array<std::atomic<std::uint32_t>, kSlots> done_{};
  std::array<std::atomic<std::uint32_t>, kSlots> claimed_{};  // shared: chunks taken so far
  std::atomic<std::uint64_t> submitted_{0};                   // batches handed over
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
