#include "run/pipeline/relay.h"

#include <algorithm>

namespace brevor {

void RelayConsole::Write(std::string_view bytes) {
  // A text longer than an event may be goes in pieces: the console gets the same bytes.
  while (!bytes.empty()) {
    const std::size_t piece = std::min(bytes.size(), channel_.max_event());
    if (!channel_.Put(EventChannel::Kind::kConsole, bytes.substr(0, piece))) return;
    bytes.remove_prefix(piece);
  }
}

bool RelayEntryWriter::Write(std::string_view line, ErrorState& error) {
  error.Reset();
  if (channel_.Put(EventChannel::Kind::kLine, line)) return true;
  error.Fail(kAccessDenied);  // what the writing thread met, for the record; it has said so
  return false;
}

void RelayEntryWriter::CreateOutput(ErrorState& error) {
  channel_.Put(EventChannel::Kind::kCreateOutput, {});
  channel_.Settle();
  error = created_;
  if (channel_.stopped() && !error.failed()) error.Fail(kAccessDenied);
}

bool RelayEntryWriter::CloseOutput(ErrorState& error) {
  error.Reset();
  channel_.Put(EventChannel::Kind::kCloseOutput, {});
  channel_.Settle();
  if (!channel_.stopped()) return true;
  error.Fail(kAccessDenied);  // as in Write
  return false;
}

bool WriteEvents(EventChannel& channel, Console& console, FileSystem& files, TextFile& output,
                 RelayEntryWriter& writer, ErrorState& error) {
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
        AddLineText(output, error, event.bytes);
        if (error.failed()) return false;
        break;
      case EventChannel::Kind::kCreateOutput:
        // The output is this thread's alone from here on, and so is the table it is held in:
        // neither thread's calls take a reference to a file for each call.
        files.SeparateThisThread();
        CreateFile(output, writer.created_);
        break;
      case EventChannel::Kind::kCloseOutput:
        // A close that fails may have lost lines: it ends the run as a failed write does.
        CloseFile(output, error);
        if (error.failed()) {
          error.Fail(FileStatus(kAccessDenied, error.SystemError));
          return false;
        }
        break;
      case EventChannel::Kind::kEnd:
        return true;
    }
  }
}

}  // namespace brevor
