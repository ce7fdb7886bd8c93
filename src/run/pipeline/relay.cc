#include "run/pipeline/relay.h"

#include <algorithm>

namespace brevor {

void RelayConsole::Write(std::string_view bytes) {
  if (leaves_out_standing_ && standing_.Repeats(bytes)) return;
  // A text longer than an event may be goes in pieces: the console gets the same bytes.
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), channel_.max_event());
    if (!channel_.Put(EventChannel::Kind::kConsole, bytes.substr(0, piece))) return;
    bytes.remove_prefix(piece);
  }
}

bool RelayOutput::Add(std::string_view line, ErrorState& error) {
  error.Reset();
  if (channel_.Put(EventChannel::Kind::kLine, line)) return true;
  error.Fail(kAccessDenied);  // what the writing thread met, for the record; it has said so
  return false;
}

void RelayOutput::Create(std::string_view name, LineEnd end, ErrorState& error) {
  name_ = name;
  line_end_ = end;
  channel_.Put(EventChannel::Kind::kCreateOutput, {});
  channel_.WaitUntilWritten();
  error = created_;
  if (channel_.stopped() && !error.failed()) error.Fail(kAccessDenied);
}

bool RelayOutput::Close(ErrorState& error) {
  error.Reset();
  channel_.Put(EventChannel::Kind::kCloseOutput, {});
  channel_.WaitUntilWritten();
  if (!channel_.stopped()) return true;
  error.Fail(kAccessDenied);  // as in Add
  return false;
}

bool WriteEvents(EventChannel& channel, Console& console, OutputSink& output, RelayOutput& relay,
                 ErrorState& error) {
  while (true) {
    const EventChannel::Event event = channel.Next();
    switch (event.kind) {
      case EventChannel::Kind::kConsole:
        TypeText(console, event.bytes);
        break;
      case EventChannel::Kind::kReportFailure:
        console.ReportFailure(event.bytes);
        break;
      case EventChannel::Kind::kRemark:
        console.Remark(event.bytes);
        break;
      case EventChannel::Kind::kLine:
        if (!output.Add(event.bytes, error)) return false;
        break;
      case EventChannel::Kind::kCreateOutput:
        output.Create(relay.name_, relay.line_end_, relay.created_);
        break;
      case EventChannel::Kind::kCloseOutput:
        // A close that fails may have lost lines: it ends the run as a failed write does.
        if (!output.Close(error)) return false;
        break;
      case EventChannel::Kind::kEnd:
        return true;
    }
  }
}

}  // namespace brevor
