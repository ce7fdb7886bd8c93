// The ordered hand-over of a run's writes from the thread that reads and computes to the
// thread that writes: console texts, output lines and the other things a console is told,
// one after another in a ring of bytes. One thread puts, one takes; neither waits while the
// other keeps up, and the ring bounds how far the reading runs ahead, so memory stays flat.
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
    kEnd,            // nothing follows
  };
  struct Event {
    Kind kind;
    std::string_view bytes;  // valid until the next call of Next
  };

  /// Holds at most `capacity` bytes of events (a power of two, or the next one up), each of
  /// which must fit in a quarter of it.
  explicit EventChannel(std::size_t capacity = std::size_t{1} << 20);
  /// Whether the ring could be had. Its memory is asked of the system as such, so that a
  /// ring refused leaves the run free to go on one thread instead.
  bool ready() const { return ring_ != nullptr; }
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  // The putting thread.
  /// Queues the event; waits while the ring is full. False, with the event dropped, once the
  /// taking thread has stopped.
  bool Put(Kind kind, std::string_view bytes);
  /// Queues kEnd and hands over everything queued.
  void Finish();
  /// Hands over everything queued and waits until the taking thread has dealt with all of it
  /// (or has stopped).
  void Drain();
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
  // Where a count of bytes falls in the ring: a mask, since a division (three for every event)
  // made putting and taking an event about 15 % slower.
  std::size_t Offset(std::uint64_t count) const {
    return static_cast<std::size_t>(count) & (capacity_ - 1);
  }

  const std::size_t capacity_;
  const std::size_t batch_;  // hand over, and give back, in steps of this many bytes
  struct Free {
    void operator()(char* ring) const { std::free(ring); }
  };
  std::unique_ptr<char[], Free> ring_;
  // Bytes ever put and ever taken; a position in the ring is the count modulo the capacity.
  alignas(64) std::atomic<std::uint64_t> written_{0};
  alignas(64) std::atomic<std::uint64_t> read_{0};
  std::atomic<bool> stopped_{false};
  // The putting thread's own.
  alignas(64) std::uint64_t head_ = 0;
  std::uint64_t published_ = 0;
  std::uint64_t read_seen_ = 0;
  // The taking thread's own.
  alignas(64) std::uint64_t tail_ = 0;
  std::uint64_t released_ = 0;
  std::uint64_t written_seen_ = 0;
  std::size_t last_size_ = 0;  // of the event last handed out, given back at the next Next
};

}  // namespace brevor

#endif  // BREVOR_RUN_PIPELINE_EVENT_CHANNEL_H_
