// The ordered hand-over of a run's writes from the thread that reads and computes to the
// thread that writes: console texts, output lines and the other things a console is told,
// one after another in a ring of bytes. One thread puts, one takes; neither waits while the
// other keeps up, and the ring bounds how far the reading runs ahead, so memory stays flat.
//
// The protocol. Both threads count bytes from the start of the run: the putter's head (put so
// far) and published count, the taker's tail (taken) and released count, with
//   released <= tail <= published <= head,   head - released <= capacity,
// so the putter never writes over bytes the taker has not given back. A position in the ring
// is a count masked by the capacity (a power of two). An event is a kind byte, a four-byte
// size and its bytes, never split at the ring's end: where it would not fit before the end,
// the rest of the ring is padding, marked by one kWrap byte, and the event starts at 0. Its
// padding is less than its own size, so an event of at most half the ring (kMaxEvent) always
// fits into an empty ring. Two release/acquire pairs carry it all: the published count
// (stored with release after the events' bytes; loaded with acquire before they are read)
// and the released count (stored with release once the taker is done with the bytes, and with
// anything it did for them; loaded with acquire before the putter writes over them or reads
// what the taker did, as WaitUntilWritten does); where a side waits, both are stored
// sequentially consistent (see below), which is a release too.
//
// Waiting. A side that runs out of work (the taker of events, the putter of room) looks again
// for a short while, then says in its state word that it sleeps and sleeps on a word of its
// own (os/wait.h); the other side rings that word once it has moved a count far enough. The
// sleeper's state and the counts are stored and loaded sequentially consistent, so a wake
// cannot fall between a sleeper's last look and its sleep.
#ifndef BREVOR_RUN_PIPELINE_EVENT_CHANNEL_H_
#define BREVOR_RUN_PIPELINE_EVENT_CHANNEL_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace brevor {

class EventChannel {
 public:
  enum class Kind : std::uint8_t {
    kConsole,        // bytes to type
    kLine,           // an output line, clipped, without its CR LF
    kReportFailure,  // a failure to tell once more, on standard error
    kRemark,         // a line for the person watching
    kCreateOutput,   // the writing thread creates the output file
    kCloseOutput,    // the writing thread closes the output file
    kEnd,            // nothing follows
  };
  struct Event {
    Kind kind;
    std::string_view bytes;  // valid until the next call of Next
  };

  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

  /// Holds at most `capacity` bytes of events (a power of two, or the next one up).
  explicit EventChannel(std::size_t capacity = kDefaultCapacity);
  /// Whether the ring could be had. Its memory is asked of the system as such, so that a
  /// ring refused leaves the run free to go on one thread instead.
  bool ready() const { return ring_ != nullptr; }
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  /// The most bytes one event may carry.
  std::size_t max_event() const { return capacity_ / 2 - kHeader; }

  // The putting thread.
  /// Queues the event (of at most max_event() bytes); waits while the ring is full. False,
  /// with the event dropped, once the taking thread has stopped.
  bool Put(Kind kind, std::string_view bytes);
  /// Queues kEnd and hands over everything queued.
  void Finish();
  /// Hands over everything queued and waits until the taking thread has dealt with all of it
  /// (or has stopped): what it did for those events is then seen here.
  void WaitUntilWritten();
  bool stopped() const { return stopped_.load(std::memory_order_acquire); }

  // The taking thread.
  /// The next event, waiting for it.
  Event Next();
  /// Takes no more events: a waiting or later Put returns false at once.
  void Stop();

 private:
  static constexpr std::size_t kHeader = 1 + sizeof(std::uint32_t);
  static constexpr std::uint8_t kWrap = 0xFF;  // the rest of the ring up to its end is unused

  void Publish();
  void Release();
  // Waits until `ready()` holds: a short spin first, as the other thread usually keeps up,
  // then, having said so through `state` (kSleeps), a sleep on `bell`. The other side, once it
  // has changed what `ready` looks at, rings `bell` if it finds `state` at kSleeps.
  template <typename Ready>
  static void Wait(std::atomic<std::uint32_t>& state, std::atomic<std::uint32_t>& bell,
                   Ready ready);
  static void Ring(std::atomic<std::uint32_t>& bell);
  // How a side that waits stands, in its `state` word.
  static constexpr std::uint32_t kBusy = 0;
  static constexpr std::uint32_t kSpins = 1;   // it looks again and again, and is told at once
  static constexpr std::uint32_t kSleeps = 2;  // it sleeps until rung
  std::size_t Offset(std::uint64_t count) const {
    return static_cast<std::size_t>(count) & (capacity_ - 1);
  }

  const std::size_t capacity_;
  const std::size_t batch_;  // hand over, and give back, in steps of this many bytes
  struct Free {
    void operator()(char* ring) const { std::free(ring); }
  };
  std::unique_ptr<char[], Free> ring_;
  // The published and the released count, each on a cache line of its own.
  alignas(64) std::atomic<std::uint64_t> published_{0};
  alignas(64) std::atomic<std::uint64_t> released_{0};
  std::atomic<bool> stopped_{false};
  // How the taker stands (kBusy, kSpins, kSleeps) and the word it sleeps on: written only when
  // it runs out of events and when it finds more, so they stay in the putter's cache while the
  // taker keeps busy.
  alignas(64) std::atomic<std::uint32_t> taker_state_{kBusy};
  std::atomic<std::uint32_t> taker_bell_{0};
  // The same for the putter, which waits for room or until the taker has dealt with all; it
  // sleeps until the released count reaches putter_wants_, so that the taker wakes it once for
  // a good stretch of room, not for every step it gives back.
  alignas(64) std::atomic<std::uint32_t> putter_state_{kBusy};
  std::atomic<std::uint32_t> putter_bell_{0};
  std::atomic<std::uint64_t> putter_wants_{0};
  // The putting thread's own.
  alignas(64) std::uint64_t head_ = 0;
  std::uint64_t last_published_ = 0;
  std::uint64_t released_seen_ = 0;
  // The taking thread's own.
  alignas(64) std::uint64_t tail_ = 0;
  std::uint64_t last_released_ = 0;
  std::uint64_t published_seen_ = 0;
  std::size_t last_size_ = 0;  // of the event last handed out, given back at the next Next
};

}  // namespace brevor

#endif  // BREVOR_RUN_PIPELINE_EVENT_CHANNEL_H_
