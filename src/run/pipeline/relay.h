// What the computing thread of a run types and writes, handed to the writing thread instead:
// a console and an entry writer that put everything into the event channel, in order. The
// output file is the writing thread's from its creation to its close.
#ifndef BREVOR_RUN_PIPELINE_RELAY_H_
#define BREVOR_RUN_PIPELINE_RELAY_H_

#include <string_view>

#include "listing/entry_assembly.h"
#include "os/file_system.h"
#include "run/pipeline/event_channel.h"
#include "text/console/console.h"
#include "text/file/error_state.h"
#include "text/file/text_file.h"

namespace brevor {

class RelayConsole final : public Console {
 public:
  /// `target`: the console the writing thread types to, which answers what is asked of it
  /// (its questions read only what it was made with, so any thread may ask).
  RelayConsole(EventChannel& channel, const Console& target)
      : channel_(channel),
        target_(target),
        shade_in_utf8_(target.ShadeInUtf8()),
        takes_remarks_(target.TakesRemarks()) {}
  void Write(std::string_view bytes) override;
  bool ShadeInUtf8() const override { return shade_in_utf8_; }
  void ReportFailure(std::string_view text) override {
    channel_.Put(EventChannel::Kind::kReportFailure, text.substr(0, channel_.max_event()));
  }
  void Remark(std::string_view line) override {
    channel_.Put(EventChannel::Kind::kRemark, line.substr(0, channel_.max_event()));
  }
  bool TakesRemarks() const override { return takes_remarks_; }
  void Settle() override { channel_.Settle(); }
  unsigned StreamsInto(const FileIdentity& file) const override {
    return target_.StreamsInto(file);
  }

 private:
  EventChannel& channel_;
  const Console& target_;
  const bool shade_in_utf8_;
  const bool takes_remarks_;
};

class RelayEntryWriter final : public EntryWriter {
 public:
  explicit RelayEntryWriter(EventChannel& channel) : channel_(channel) {}
  /// Fails once the writing thread has stopped (a write failed there): the computing thread
  /// then ends too, its remaining work being of no use.
  bool Write(std::string_view line, ErrorState& error) override;

  /// Has the writing thread create the output (CreateFile) and waits for it: `error` as the
  /// create left it.
  void CreateOutput(ErrorState& error);
  /// Has the writing thread close the output once every line before it is written, and waits
  /// for it. False, with `error` set, when the close failed (the writing thread has typed that
  /// failure then) or a write before it did.
  bool CloseOutput(ErrorState& error);

 private:
  friend bool WriteEvents(EventChannel&, Console&, FileSystem&, TextFile&, RelayEntryWriter&,
                          ErrorState&);
  EventChannel& channel_;
  ErrorState created_;  // written by the writing thread, read once Settle has returned
};

/// The writing thread's part of a run: takes the events in order and types, writes, creates
/// or closes as each asks, until the end or the first write or close of the output that fails.
/// False, with `error` set by it, when one failed; the caller then types what the failure asks
/// and stops the channel.
bool WriteEvents(EventChannel& channel, Console& console, FileSystem& files, TextFile& output,
                 RelayEntryWriter& writer, ErrorState& error);

}  // namespace brevor

#endif  // BREVOR_RUN_PIPELINE_RELAY_H_
