// What the computing thread of a run types and writes, handed to the writing thread instead:
// a console and an entry writer that put everything into the event channel, in order.
#ifndef BREVOR_RUN_PIPELINE_RELAY_H_
#define BREVOR_RUN_PIPELINE_RELAY_H_

#include <string_view>

#include "listing/entry_assembly.h"
#include "run/pipeline/event_channel.h"
#include "text/console/console.h"

namespace brevor {

class RelayConsole final : public Console {
 public:
  /// `target`: the console the writing thread types to, which answers what is asked of it
  /// (its questions read only what it was made with, so any thread may ask).
  RelayConsole(EventChannel& channel, const Console& target)
      : channel_(channel), target_(target), shade_in_utf8_(target.ShadeInUtf8()) {}
  void Write(std::string_view bytes) override { channel_.Put(EventChannel::Kind::kConsole, bytes); }
  bool ShadeInUtf8() const override { return shade_in_utf8_; }
  void ReportFailure(std::string_view text) override {
    channel_.Put(EventChannel::Kind::kReportFailure, text);
  }
  void Remark(std::string_view line) override { channel_.Put(EventChannel::Kind::kRemark, line); }
  void Settle() override { channel_.Drain(); }
  unsigned StreamsInto(const FileIdentity& file) const override {
    return target_.StreamsInto(file);
  }

 private:
  EventChannel& channel_;
  const Console& target_;
  const bool shade_in_utf8_;
};

class RelayEntryWriter final : public EntryWriter {
 public:
  explicit RelayEntryWriter(EventChannel& channel) : channel_(channel) {}
  /// Fails once the writing thread has stopped (a write failed there): the computing thread
  /// then ends too, its remaining work being of no use.
  bool Write(std::string_view line, ErrorState& error) override;

 private:
  EventChannel& channel_;
};

/// The writing thread's part of a run: takes the events in order and types or writes each,
/// until the end or the first write that fails. False, with `error` set by that write, when one
/// failed; the caller then stops the channel, once it has typed what the failure asks.
bool WriteEvents(EventChannel& channel, Console& console, TextFile& output, ErrorState& error);

}  // namespace brevor

#endif  // BREVOR_RUN_PIPELINE_RELAY_H_
