#include "run/pipeline/condense_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BREVOR_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BREVOR_SANITIZED 1
#endif
#if defined(__SSE2__) && !defined(BREVOR_SANITIZED)
#define BREVOR_STREAMING_STORES 1
#include <emmintrin.h>
#endif

#include "listing/listing.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// A worker's console: what condensing a slice types goes with that slice.
class WarningsOf final : public Console {
 public:
  void Write(std::string_view bytes) override { target_->append(bytes); }
  void Into(std::string& target) { target_ = &target; }

 private:
  std::string* target_ = nullptr;
};

// Condenses lines [from, to) of the batch; what condensing types goes to the line's warnings.
void CondenseShare(LineBatch& b, std::size_t from, std::size_t to, WarningsOf& console) {
  try {
    DescriptionField slice;
    std::string warnings;
    console.Into(warnings);
    for (std::size_t i = from; i < to; ++i) {
      PreparedLine& line = b.lines[i];
      if (line.blank) continue;
      line.length = static_cast<std::uint16_t>(
          CondensePiece(std::string_view(line.slice.data(), line.slice.size()), slice, console));
      std::memcpy(line.slice.data(), slice.data(), DescElement::kCapacity);
      line.warned = !warnings.empty();
      if (line.warned) {
        b.warnings[i] = warnings;
        warnings.clear();
      }
    }
  } catch (const std::bad_alloc&) {
    b.out_of_memory.store(true);
  }
}

}  // namespace

void StoreLine(PreparedLine& to, const PreparedLine& from) {
#if BREVOR_STREAMING_STORES
  static_assert(sizeof(PreparedLine) % sizeof(__m128i) == 0 && alignof(PreparedLine) >= 16);
  auto* const target = reinterpret_cast<__m128i*>(&to);
  const auto* const source = reinterpret_cast<const __m128i*>(&from);
  for (std::size_t i = 0; i < sizeof(PreparedLine) / sizeof(__m128i); ++i) {
    _mm_stream_si128(target + i, _mm_load_si128(source + i));
  }
#else
  to = from;
#endif
}

void CondensePool::Release::operator()(LineBatch* slots) const {
  for (std::size_t i = 0; i < kSlots; ++i) slots[i].~LineBatch();
  std::free(slots);
}

CondensePool::CondensePool(std::size_t workers) : workers_(workers) {
  static_assert(sizeof(LineBatch) % alignof(LineBatch) == 0);
  void* const memory = std::aligned_alloc(alignof(LineBatch), kSlots * sizeof(LineBatch));
  if (memory == nullptr) return;
  auto* const slots = static_cast<LineBatch*>(memory);
  // Default-initialised, as an array new would: lines no run reaches are never touched.
  for (std::size_t i = 0; i < kSlots; ++i) new (slots + i) LineBatch;
  slots_.reset(slots);
  threads_.reserve(workers_);
  try {
    for (std::size_t w = 0; w < workers_; ++w) threads_.emplace_back([this, w] { Work(w); });
  } catch (...) {
    Stop();
    throw;
  }
}

CondensePool::~CondensePool() {
  Stop();
}

void CondensePool::Stop() {
  stopping_.store(true, std::memory_order_release);
  // A changed count wakes every waiting worker, which then finds the pool stopping.
  submitted_.fetch_add(1, std::memory_order_release);
  submitted_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void CondensePool::Submit(std::uint64_t seq) {
#if BREVOR_STREAMING_STORES
  _mm_sfence();  // the release below does not order streaming stores
#endif
  if (shared()) claimed_[seq % kSlots].store(0, std::memory_order_relaxed);
  submitted_.store(seq + 1, std::memory_order_release);
  submitted_.notify_all();
  if (shared()) CondenseChunks(seq);
}

void CondensePool::CondenseChunks(std::uint64_t seq) {
  LineBatch& b = batch(seq);
  const std::size_t chunks = Chunks(b);
  std::atomic<std::uint32_t>& claimed = claimed_[seq % kSlots];
  std::atomic<std::uint32_t>& done = done_[seq % kSlots];
  WarningsOf console;
  for (std::size_t k = claimed.fetch_add(1, std::memory_order_relaxed); k < chunks;
       k = claimed.fetch_add(1, std::memory_order_relaxed)) {
    CondenseShare(b, k * kChunk, std::min(b.count, (k + 1) * kChunk), console);
    if (done.fetch_add(1, std::memory_order_release) + 1 == chunks) done.notify_all();
  }
}

void CondensePool::Wait(std::uint64_t seq) {
  std::atomic<std::uint32_t>& done = done_[seq % kSlots];
  std::uint32_t needed = static_cast<std::uint32_t>(workers_);
  if (shared()) {
    // Rather than wait while the reading thread condenses the batch, this thread takes the
    // chunks it has not come to yet.
    for (std::uint64_t seen = submitted_.load(std::memory_order_acquire); seen <= seq;
         seen = submitted_.load(std::memory_order_acquire)) {
      submitted_.wait(seen, std::memory_order_acquire);
    }
    CondenseChunks(seq);
    needed = static_cast<std::uint32_t>(Chunks(batch(seq)));
  }
  for (std::uint32_t seen = done.load(std::memory_order_acquire); seen < needed;
       seen = done.load(std::memory_order_acquire)) {
    done.wait(seen, std::memory_order_acquire);
  }
  done.store(0, std::memory_order_relaxed);  // the slot's next batch is not handed over yet
  if (batch(seq).out_of_memory.exchange(false)) throw std::bad_alloc();
}

void CondensePool::Work(std::size_t worker) {
  WarningsOf console;
  const std::size_t workers = workers_;
  for (std::uint64_t seq = 0;; ++seq) {
    for (std::uint64_t seen = submitted_.load(std::memory_order_acquire); seen <= seq;
         seen = submitted_.load(std::memory_order_acquire)) {
      if (stopping_.load(std::memory_order_acquire)) return;
      submitted_.wait(seen, std::memory_order_acquire);
    }
    if (stopping_.load(std::memory_order_acquire)) return;
    LineBatch& b = batch(seq);
    // Each worker its own share of the batch, the same share every time.
    CondenseShare(b, b.count * worker / workers, b.count * (worker + 1) / workers, console);
    done_[seq % kSlots].fetch_add(1, std::memory_order_release);
    done_[seq % kSlots].notify_all();
  }
}

std::size_t Precondensed::Condense(DescriptionField& line, Console& console) {
  const PreparedLine& prepared = batch_->lines[index_];
  if (prepared.warned) TypeText(console, batch_->warnings[index_]);
  // Only the piece's characters are read afterwards; the rest of the line is left alone.
  std::memcpy(line.data(), prepared.slice.data(), DescElement::kCapacity);
  return prepared.length;
}

}  // namespace brevor
