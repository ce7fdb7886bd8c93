// What the computing thread of a run types and writes, handed to the writing thread instead:
// a console and an output sink that put everything into the event channel, in order. The
// output file is the writing thread's from its creation to its close.
#ifndef BREVOR_RUN_PIPELINE_RELAY_H_
#define BREVOR_RUN_PIPELINE_RELAY_H_

#include <string_view>

#include "listing/output_sink.h"
#include "os/file_system.h"
#include "run/pipeline/event_channel.h"
#include "text/console/console.h"
#include "text/console/standing_line.h"
#include "text/file/error_state.h"

namespace brevor {

class RelayConsole final : public Console {
 public:
  /// `target`: the console the writing thread types to, which answers what is asked of it
  /// (its questions read only what it was made with, so any thread may ask).
  RelayConsole(EventChannel& channel, const Console& target)
      : channel_(channel),
        target_(target),
        shade_in_utf8_(target.ShadeInUtf8()),
        takes_remarks_(target.TakesRemarks()),
        leaves_out_standing_(target.LeavesOutStandingLines()) {}
  void Write(std::string_view bytes) override;
  bool ShadeInUtf8() const override { return shade_in_utf8_; }
  void ReportFailure(std::string_view text) override {
    channel_.Put(EventChannel::Kind::kReportFailure, text.substr(0, channel_.max_event()));
  }
  void Remark(std::string_view line) override {
    standing_.Forget();  // the target writes the remark on the console
    channel_.Put(EventChannel::Kind::kRemark, line.substr(0, channel_.max_event()));
  }
  bool TakesRemarks() const override { return takes_remarks_; }
  bool LeavesOutStandingLines() const override { return leaves_out_standing_; }
  void WaitUntilWritten() override { channel_.WaitUntilWritten(); }
  unsigned StreamsInto(const FileIdentity& file) const override {
    return target_.StreamsInto(file);
  }

 private:
  EventChannel& channel_;
  const Console& target_;
  const bool shade_in_utf8_;
  const bool takes_remarks_;
  const bool leaves_out_standing_;
  // What the target would leave out, left out here: on a terminal most meter lines are the
  // one standing, and handing each over would cost the writing thread a wake for nothing.
  StandingLine standing_;
};

/// The computing thread's output: every call goes through the channel to the writing thread,
/// which does it with its own sink (WriteEvents); Create and Close wait until it is done.
class RelayOutput final : public OutputSink {
 public:
  explicit RelayOutput(EventChannel& channel) : channel_(channel) {}
  void Create(std::string_view name, LineEnd end, ErrorState& error) override;
  /// Fails once the writing thread has stopped (a write failed there, and it said so): the
  /// computing thread then ends too, its remaining work being of no use.
  bool Add(std::string_view line, ErrorState& error) override;
  bool Close(ErrorState& error) override;

 private:
  friend bool WriteEvents(EventChannel&, Console&, OutputSink&, RelayOutput&, ErrorState&);
  EventChannel& channel_;
  // Handed over and back by Create: each side reads them only once the channel's ordering
  // (the event published, then settled) has carried the other side's write.
  std::string_view name_;
  LineEnd line_end_ = LineEnd::kCrLf;
  ErrorState created_;
};

/// The writing thread's part of a run: takes the events in order and types, or has `output`
/// create, add or close as each asks, until the end or the first add or close that fails.
/// False, with `error` set by it, when one failed; the caller then types what the failure asks
/// and stops the channel.
bool WriteEvents(EventChannel& channel, Console& console, OutputSink& output, RelayOutput& relay,
                 ErrorState& error);

}  // namespace brevor

#endif  // BREVOR_RUN_PIPELINE_RELAY_H_
