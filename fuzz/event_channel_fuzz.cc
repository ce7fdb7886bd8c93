// The event channel alone, a putting thread against a taking one: every event comes out whole
// and in order, whatever the ring's size and wherever an event falls in it; what the taker did
// for the events put before a WaitUntilWritten is seen once it returns; a taker that stops lets
// a waiting putter go, and every Put after that fails; nothing hangs. Built under
// AddressSanitizer and under ThreadSanitizer, which sees a write of the ring's bytes or of the
// taker's records that the channel's ordering does not carry.
//
// Input: byte 0 picks the ring (64 bytes to 4 KiB), byte 1 whether and after how many events
// the taker stops and how it paces itself; then pairs of bytes, each a step of the putter: an
// event of some kind and size, or a WaitUntilWritten.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz/support/require.h"
#include "run/pipeline/event_channel.h"

namespace brevor::fuzz {
namespace {

using Kind = EventChannel::Kind;

constexpr Kind kKinds[] = {Kind::kConsole, Kind::kLine,         Kind::kReportFailure,
                           Kind::kRemark,  Kind::kCreateOutput, Kind::kCloseOutput};

// The bytes of event `i` of `size`: they tell the events apart.
std::string EventBytes(std::size_t i, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>(i * 7 + k * 13);
  return bytes;
}

struct Step {
  bool settle;  // a WaitUntilWritten; else an event
  Kind kind;
  std::size_t size;
};

struct Taken {
  Kind kind;
  std::string bytes;
};

void Exercise(const std::uint8_t* data, std::size_t size) {
  EventChannel channel(std::size_t{64} << (data[0] % 7));
  Require(channel.ready(), "a ring of at most 4 KiB can be had");
  const std::size_t max_event = channel.max_event();
  // Bit 7 of byte 1: the taker stops after the number of events in bits 0 to 5; bit 6: it
  // sleeps now and then, so that the ring fills and the putter waits.
  const bool stops = (data[1] & 0x80) != 0;
  const std::size_t stop_after = data[1] & 0x3F;
  const bool slow = (data[1] & 0x40) != 0;

  std::vector<Step> steps;
  for (std::size_t at = 2; at + 1 < size; at += 2) {
    const std::uint8_t op = data[at];
    const std::uint8_t arg = data[at + 1];
    Step step{false, kKinds[op % std::size(kKinds)], 0};
    switch ((op >> 3) % 4) {
      case 0:  // small
        step.size = arg % (max_event + 1) % 32;
        break;
      case 1:  // any size
        step.size = arg * (max_event + 1) / 256;
        break;
      case 2:  // near the largest, where the padding at the ring's end is largest too
        step.size = max_event - arg % (max_event + 1) % 8;
        break;
      default:
        step.settle = true;
        break;
    }
    steps.push_back(step);
  }

  std::vector<Taken> taken;  // the taker's, read here only once WaitUntilWritten or Join says
  std::thread taker([&] {
    while (true) {
      if (stops && taken.size() == stop_after) {
        channel.Stop();
        return;
      }
      const EventChannel::Event event = channel.Next();
      if (event.kind == Kind::kEnd) return;
      taken.push_back({event.kind, std::string(event.bytes)});
      if (slow && taken.size() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });

  std::vector<Taken> put;
  bool refused = false;
  for (const Step& step : steps) {
    if (step.settle) {
      channel.WaitUntilWritten();
      if (!channel.stopped()) {
        Require(taken.size() == put.size(), "WaitUntilWritten returns once all is dealt with");
      }
      continue;
    }
    std::string bytes = EventBytes(put.size(), step.size);
    const bool accepted = channel.Put(step.kind, bytes);
    Require(!(refused && accepted), "no Put after a refused one is taken");
    if (!accepted) {
      Require(channel.stopped(), "a Put is refused only once the taker has stopped");
      refused = true;
      continue;
    }
    put.push_back({step.kind, std::move(bytes)});
  }
  channel.Finish();
  channel.WaitUntilWritten();
  taker.join();

  if (stops) {
    Require(taken.size() == std::min(stop_after, put.size()),
            "the taker took the events up to its stop");
  } else {
    Require(!refused, "a taker that never stops takes every event");
    Require(taken.size() == put.size(), "every event put comes out");
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    Require(taken[i].kind == put[i].kind, "every event keeps its kind, in order");
    Require(taken[i].bytes == put[i].bytes, "every event keeps its bytes, in order");
  }
}

}  // namespace
}  // namespace brevor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  brevor::fuzz::Exercise(data, size);
  return 0;
}
