#include "run/stdout_console.h"

#include <array>
#include <cstring>

#include "text/field/text_ops.h"

namespace brevor {

void StdoutConsole::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (traits_.terminal && standing_.Repeats(bytes)) return;
  last_byte_ = bytes.back();
  // A standard output that is gone loses what is typed; the conversion goes on.
  (void)WriteStandardOutput(bytes);
}

void StdoutConsole::ReportFailure(std::string_view text) {
  if (!traits_.stderr_apart) return;
  // Made without allocating: memory may be what ran out. One write where it fits, so that the
  // line stands whole beside another process's.
  constexpr std::string_view kProgram = "brevor: ";
  std::array<char, 1024> line;
  if (kProgram.size() + text.size() + 1 <= line.size()) {
    std::memcpy(line.data(), kProgram.data(), kProgram.size());
    std::memcpy(line.data() + kProgram.size(), text.data(), text.size());
    line[kProgram.size() + text.size()] = '\n';
    (void)WriteStandardError(std::string_view(line.data(), kProgram.size() + text.size() + 1));
    return;
  }
  (void)WriteStandardError(kProgram);
  (void)WriteStandardError(text);
  (void)WriteStandardError("\n");
}

unsigned StdoutConsole::StreamsInto(const FileIdentity& file) const {
  return (traits_.stdout_is_file && traits_.stdout_file == file ? kStandardOutput : 0u) |
         (traits_.stderr_is_file && traits_.stderr_file == file ? kStandardError : 0u);
}

void StdoutConsole::Remark(std::string_view line) {
  if (!traits_.terminal) return;
  // Made of pieces, not joined: what comes after the output is closed must not need memory.
  if (last_byte_ != '\n') Write("\n");
  Write(line);
  Write("\n");
}

void StdoutConsole::Finish() {
  if (traits_.terminal && last_byte_ == '\r') Write("\n");
}

}  // namespace brevor
