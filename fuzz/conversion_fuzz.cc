// The whole conversion on arbitrary listing bytes and line lengths: the run writes exactly what
// the conversion rules give, every output line ends with CR LF and is at most LineLength long,
// the input is left as it was, and the run ends on the closing percentage line; a run that
// reads and computes on threads beside its writes does exactly the same, and tells its console
// the same: the bytes typed, the failures and the remarks.
//
// Input: three bytes choose the line-length parameter, the rest is the listing. Byte 0 picks
// its form (absent, a whole number from 0 to 4,199, one from 60 to 4,000, or a fraction),
// bytes 1 and 2 its value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/require.h"
#include "run/conversion_run.h"
#include "testing/captured_console.h"
#include "testing/listing_oracle.h"
#include "testing/memory_file_system.h"
#include "text/command/command_line.h"
#include "text/console/console.h"

namespace brevor::fuzz {
namespace {

using testing::ConvertListing;
using testing::ModelRun;

struct LineLengthChoice {
  std::string parameter;  // empty: no third parameter
  std::int32_t length;    // what the run must take from it
};

LineLengthChoice ChooseLineLength(const std::uint8_t* header) {
  const unsigned value = (unsigned{header[1]} << 8) | header[2];
  switch (header[0] % 4) {
    case 0:
      return {"", 255};
    case 1: {
      const std::int32_t n = static_cast<std::int32_t>(value % 4200);
      return {std::to_string(n), n > 4000 ? 4000 : n < 60 ? 80 : n};
    }
    case 2: {
      const std::int32_t n = static_cast<std::int32_t>(60 + value % 3941);
      return {std::to_string(n), n};
    }
    default: {
      // A fraction is cut to its whole part.
      const std::int32_t n = static_cast<std::int32_t>(value % 4000);
      return {std::to_string(n) + ".75", n < 60 ? 80 : n};
    }
  }
}

bool LinesFit(std::string_view output, std::size_t line_length) {
  while (!output.empty()) {
    const std::size_t end = output.find("\r\n");
    if (end == std::string_view::npos || end > line_length) return false;
    output.remove_prefix(end + 2);
  }
  return true;
}

// The closing percentage line: digits, "%", 53 blanks and CR, with a percentage of at most 100.
bool EndsWithClosingLine(std::string_view console) {
  const std::string tail = "%" + std::string(53, ' ') + "\r";
  if (console.size() < tail.size() + 1 || !console.ends_with(tail)) return false;
  std::size_t digits_start = console.size() - tail.size();
  unsigned percentage = 0;
  unsigned place = 1;
  while (digits_start > 0 && console[digits_start - 1] >= '0' && console[digits_start - 1] <= '9') {
    --digits_start;
    percentage += static_cast<unsigned>(console[digits_start] - '0') * place;
    place *= 10;
    if (place > 1000) return false;
  }
  return place > 1 && percentage <= 100;
}

void Convert(const std::uint8_t* header, std::string_view listing) {
  const LineLengthChoice choice = ChooseLineLength(header);
  MemoryFileSystem files;
  files.SetFile("in.dir", listing);
  files.SetFile("out.bbs", "STALE.ZIP    lines of an earlier run\r\n");
  std::string tail = " in.dir out.bbs";
  if (!choice.parameter.empty()) tail += " " + choice.parameter;

  CapturedConsole console;
  const int status = RunConversion(CommandLine(tail), console, files);
  const std::string written = files.Contents("out.bbs");
  const ModelRun expected = ConvertListing(listing, choice.length);

  Require(status == expected.status, "the run ends with the status the rules give");
  Require(written == expected.output, "the run writes what the rules give");
  Require(written.empty() || written.ends_with("\r\n"), "the output ends with CR LF");
  Require(LinesFit(written, static_cast<std::size_t>(choice.length)),
          "every output line ends with CR LF and is at most LineLength long");
  Require(files.Contents("in.dir") == listing, "the input is left as it was");
  Require(files.open_handles() == 0, "every file is closed");
  if (status == 0) Require(EndsWithClosingLine(console.bytes()), "the closing line comes last");

  // The same run with its reading and computing beside its writes gives the same bytes. Its
  // threads cost most of an input's time: one input in four, chosen by its length.
  if (listing.size() % 4 != 0) return;
  MemoryFileSystem threaded_files;
  threaded_files.SetFile("in.dir", listing);
  threaded_files.SetFile("out.bbs", "STALE.ZIP    lines of an earlier run\r\n");
  CapturedConsole threaded_console;
  const int threaded_status =
      RunConversion(CommandLine(tail), threaded_console, threaded_files, Threads::kTwo, 2);
  Require(threaded_status == status, "a run on threads ends with the same status");
  Require(threaded_console.bytes() == console.bytes(), "a run on threads types the same bytes");
  Require(threaded_console.failures() == console.failures(),
          "a run on threads reports the same failures");
  Require(threaded_console.remarks() == console.remarks(),
          "a run on threads remarks the same lines");
  Require(threaded_files.Contents("out.bbs") == written, "a run on threads writes the same lines");
}

}  // namespace
}  // namespace brevor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  brevor::fuzz::Convert(data, std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3));
  return 0;
}
