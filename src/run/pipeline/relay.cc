/*
 * Both ends of the channel meet here: output lines go in through Put on the computing thread, and
 * a loop on the writing thread types or writes each event until kEnd or a failed write.
 */
#include "run/pipeline/relay.h"

#include "text/file/error_state.h"
#include "text/file/text_file.h"

namespace brevor {

bool RelayEntryWriter::Write(std::string_view line, ErrorState& error) {
  error.Reset();
  // True means only that the line is queued; a write that fails later shows up in a subsequent
  // call, once the channel is stopped.
  if (channel_.Put(EventChannel::Kind::kLine, line)) return true;
  error.Fail(kAccessDenied);  // what the writing thread met, for the record; it has said so
  return false;
}

bool WriteEvents(EventChannel& channel, Console& console, TextFile& output, ErrorState& error) {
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
      case EventChannel::Kind::kEnd:
        return true;
    }
  }
}

}  // namespace brevor
