#include "run/pipeline/event_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace brevor {
namespace {

using Kind = EventChannel::Kind;

// The bytes of event `i`: a length that runs through every size an event of the ring may have,
// and bytes that tell the events apart.
std::string EventBytes(std::size_t i, std::size_t max_event) {
  std::string bytes(i % (max_event + 1), '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + (i + k) % 26);
  return bytes;
}

// A ring of 64 bytes goes round a thousand times and more: every event comes out whole and in
// order, whatever its size and wherever it falls (at the ring's end it moves to the start), and
// the putter waits whenever the ring is full.
TEST(EventChannel, EventsComeWholeAndInOrderThroughATinyRing) {
  EventChannel channel(64);
  ASSERT_TRUE(channel.ready());
  ASSERT_EQ(channel.max_event(), 27u);
  constexpr std::size_t kEvents = 5'000;
  std::thread putter([&] {
    for (std::size_t i = 0; i < kEvents; ++i) {
      const Kind kind = i % 3 == 0 ? Kind::kLine : Kind::kConsole;
      ASSERT_TRUE(channel.Put(kind, EventBytes(i, channel.max_event())));
    }
    channel.Finish();
  });
  std::size_t taken = 0;
  for (;; ++taken) {
    const EventChannel::Event event = channel.Next();
    if (event.kind == Kind::kEnd) break;
    ASSERT_LT(taken, kEvents);
    ASSERT_EQ(event.kind, taken % 3 == 0 ? Kind::kLine : Kind::kConsole) << "event " << taken;
    ASSERT_EQ(event.bytes, EventBytes(taken, channel.max_event())) << "event " << taken;
  }
  putter.join();
  EXPECT_EQ(taken, kEvents);
}

// A Put on a thread of its own. Whether it returns before `wait` is over tells whether it
// waits for room; a Put still waiting at the end of the test is let go by Stop.
class PutAside {
 public:
  PutAside(EventChannel& channel, Kind kind, std::string bytes)
      : channel_(channel),
        put_(std::async(std::launch::async, [&channel, kind, bytes = std::move(bytes)] {
          return channel.Put(kind, bytes);
        })) {}
  ~PutAside() {
    if (put_.valid() && !ReturnsWithin(std::chrono::milliseconds(0))) channel_.Stop();
  }
  PutAside(const PutAside&) = delete;
  PutAside& operator=(const PutAside&) = delete;
  bool ReturnsWithin(std::chrono::milliseconds wait) {
    return put_.wait_for(wait) == std::future_status::ready;
  }
  bool Result() { return put_.get(); }

 private:
  EventChannel& channel_;
  std::future<bool> put_;
};

// In a ring of 64 bytes (events of a five-byte header and their bytes): a ring filled to its
// last byte takes the event that fills it at once, and an event one byte too large for the
// room left waits until the taker gives back what it took; then every event comes out as put.
TEST(EventChannel, APutFillsTheRingExactlyAndWaitsForOneByteMore) {
  EventChannel channel(64);
  ASSERT_TRUE(channel.ready());
  ASSERT_TRUE(channel.Put(Kind::kConsole, std::string(11, 'x')));  // 16 bytes: 0 to 16
  ASSERT_TRUE(channel.Put(Kind::kRemark, std::string(27, 'a')));   // 32 bytes: to 48
  {
    PutAside last(channel, Kind::kLine, std::string(11, 'b'));  // 16 bytes: to 64, full
    ASSERT_TRUE(last.ReturnsWithin(std::chrono::seconds(10))) << "a Put that just fits waited";
    ASSERT_TRUE(last.Result());
  }
  // Taking the second event gives the first one's 16 bytes back.
  ASSERT_EQ(channel.Next().bytes, std::string(11, 'x'));
  const EventChannel::Event remark = channel.Next();
  ASSERT_EQ(remark.kind, Kind::kRemark);
  ASSERT_EQ(remark.bytes, std::string(27, 'a'));
  ASSERT_TRUE(channel.Put(Kind::kLine, std::string(7, 'c')));  // 12 bytes: 64 to 76, room 4
  PutAside over(channel, Kind::kCloseOutput, "");              // 5 bytes: one too many
  EXPECT_FALSE(over.ReturnsWithin(std::chrono::milliseconds(200)))
      << "a Put one byte over the room left did not wait (it wrote over the event taken last)";
  // Taking the third event gives the second one's 32 bytes back: the Put goes on.
  const EventChannel::Event line = channel.Next();
  EXPECT_EQ(line.kind, Kind::kLine);
  EXPECT_EQ(line.bytes, std::string(11, 'b'));
  ASSERT_TRUE(over.ReturnsWithin(std::chrono::seconds(10)));
  EXPECT_TRUE(over.Result());
  const EventChannel::Event wrapped = channel.Next();
  EXPECT_EQ(wrapped.kind, Kind::kLine);
  EXPECT_EQ(wrapped.bytes, std::string(7, 'c'));
  EXPECT_EQ(channel.Next().kind, Kind::kCloseOutput);
}

// A putter that waits for room in a full ring is let go by Stop, and every later Put fails.
TEST(EventChannel, StopLetsGoOfAPutThatWaits) {
  EventChannel channel(64);
  ASSERT_TRUE(channel.ready());
  std::atomic<int> put{0};
  std::atomic<bool> refused{false};
  std::thread putter([&] {
    while (channel.Put(Kind::kConsole, std::string(20, 'x'))) ++put;
    refused = true;
  });
  // Two events of 25 bytes fill the 64; the third waits.
  while (put.load() < 2) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(put.load(), 2);
  EXPECT_FALSE(refused.load());
  channel.Stop();
  putter.join();
  EXPECT_TRUE(refused.load());
  EXPECT_TRUE(channel.stopped());
  EXPECT_FALSE(channel.Put(Kind::kLine, "late"));
}

// WaitUntilWritten returns once the taker has dealt with every event put before, and what it did
// for them is seen; the end is given back without a further Next (the taker deals with it after).
TEST(EventChannel, SettleWaitsUntilEverythingPutIsDealtWith) {
  EventChannel channel(64);
  ASSERT_TRUE(channel.ready());
  std::vector<std::string> dealt_with;  // the taker's, read by the putter after WaitUntilWritten
  std::thread taker([&] {
    for (;;) {
      const EventChannel::Event event = channel.Next();
      if (event.kind == Kind::kEnd) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a slow writer
      dealt_with.emplace_back(event.bytes);
    }
  });
  for (const char* text : {"one", "two", "three"}) channel.Put(Kind::kConsole, text);
  channel.WaitUntilWritten();
  EXPECT_EQ(dealt_with, (std::vector<std::string>{"one", "two", "three"}));
  channel.Put(Kind::kLine, "four");
  channel.Finish();
  channel.WaitUntilWritten();
  EXPECT_EQ(dealt_with.size(), 4u);
  taker.join();
}

// A taker that stops while the putter settles lets it go too.
TEST(EventChannel, SettleReturnsWhenTheTakerStops) {
  EventChannel channel(64);
  ASSERT_TRUE(channel.ready());
  std::thread taker([&] {
    EXPECT_EQ(channel.Next().bytes, "fails");  // a write that failed: the taker stops
    channel.Stop();
  });
  channel.Put(Kind::kLine, "fails");
  channel.Put(Kind::kLine, "never taken");
  channel.WaitUntilWritten();
  EXPECT_TRUE(channel.stopped());
  taker.join();
}

}  // namespace
}  // namespace brevor
