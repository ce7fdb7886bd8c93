// The relay console hands over what its target would show, and no more: on a terminal a meter
// line that is the one standing is left out before it costs a hand-over.
#include "run/pipeline/relay.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testing/captured_console.h"

namespace brevor {
namespace {

// A console that, as a terminal does, leaves out the meter line that stands already.
class TerminalLike final : public Console {
 public:
  void Write(std::string_view bytes) override {
    if (!standing_.Repeats(bytes)) typed_.append(bytes);
  }
  bool LeavesOutStandingLines() const override { return true; }
  void Remark(std::string_view line) override {
    standing_.Forget();
    typed_.append(line);
  }
  const std::string& typed() const { return typed_; }

 private:
  StandingLine standing_;
  std::string typed_;
};

// What `type` types through a relay to `target`, taken from the channel as the writing thread
// takes it; `events` gets how many events went over.
template <typename Target, typename Type>
void ThroughARelay(Target& target, const Type& type, std::size_t& events) {
  EventChannel channel(1 << 16);  // room for all: one thread puts, then takes
  RelayConsole relay(channel, target);
  type(relay);
  channel.Finish();
  events = 0;
  for (EventChannel::Event event = channel.Next(); event.kind != EventChannel::Kind::kEnd;
       event = channel.Next(), ++events) {
    if (event.kind == EventChannel::Kind::kConsole) target.Write(event.bytes);
    if (event.kind == EventChannel::Kind::kRemark) target.Remark(event.bytes);
  }
}

TEST(RelayConsole, LeavesOutWhatATerminalWouldAndShowsTheSame) {
  const auto type = [](Console& console) {
    for (int i = 0; i < 500; ++i) TypeText(console, " 0%\r");
    TypeText(console, "Too Many Iterations - Remove A,A\r\n");
    TypeText(console, " 0%\r");  // drawn again: the warning stands over it now
    for (int i = 0; i < 500; ++i) TypeText(console, "\xB1 2%\r");
    console.Remark("done");
    TypeText(console, "\xB1 2%\r");  // and again after the remark
  };
  TerminalLike direct;
  type(direct);
  TerminalLike relayed;
  std::size_t events = 0;
  ThroughARelay(relayed, type, events);
  EXPECT_EQ(relayed.typed(), direct.typed());
  EXPECT_EQ(events, 6u) << "a standing line was handed over";

  // A file or a pipe gets every line, so every line goes over.
  CapturedConsole file;
  ThroughARelay(file, type, events);
  EXPECT_EQ(events, 1004u);
}

// A text longer than an event may be goes over in pieces, and every byte of it comes out, in
// order: three whole pieces of a 64-byte ring's 27 bytes and a last one of 5.
TEST(RelayConsole, ATextLongerThanAnEventGoesOverWhole) {
  EventChannel channel(64);
  ASSERT_EQ(channel.max_event(), 27u);
  CapturedConsole target;
  RelayConsole relay(channel, target);
  std::string text;
  for (int i = 0; i < 3 * 27 + 5; ++i) text.push_back(static_cast<char>('a' + i % 26));
  std::string taken;
  std::thread writer([&] {
    for (EventChannel::Event event = channel.Next(); event.kind != EventChannel::Kind::kEnd;
         event = channel.Next()) {
      taken.append(event.bytes);
    }
  });
  relay.Write(text);
  channel.Finish();
  writer.join();
  EXPECT_EQ(taken, text);
}

}  // namespace
}  // namespace brevor
