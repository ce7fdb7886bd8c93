// The whole conversion on files that fail: one call of the file system in memory fails after
// a number of calls of its kind, and a run on one thread and one on two end the same way. Both
// give the same status, type the same bytes, report the same failures, remark the same lines
// and leave the same output; no file stays open, and the input is left as it was. A run that
// ends with status 0 wrote everything the conversion rules give.
//
// Input: four bytes of settings, the rest is the listing. Byte 0 picks the call that fails,
// byte 1 how many calls of that kind succeed first, byte 2 the code and the system's error
// number it fails with, byte 3 the line length (absent, or from 60 up) and whether an earlier
// output is there to be emptied.
#include <errno.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/require.h"
#include "os/error_code.h"
#include "run/conversion_run.h"
#include "testing/captured_console.h"
#include "testing/listing_oracle.h"
#include "testing/memory_file_system.h"
#include "text/command/command_line.h"

namespace brevor::fuzz {
namespace {

using Call = MemoryFileSystem::Call;

constexpr Call kCalls[] = {Call::kOpen, Call::kCreate, Call::kRead, Call::kWrite,
                           Call::kSize, Call::kClose,  Call::kEmpty};

struct Failure {
  std::uint16_t code;
  std::int32_t system;
};

// What the system's calls fail with: a refusal, a device error, a full disk, too many files,
// a missing file, a file held elsewhere.
constexpr Failure kFailures[] = {
    {kAccessDenied, EIO},     {kAccessDenied, ENOSPC},           {kAccessDenied, EACCES},
    {kAccessDenied, 0},       {kTooManyOpenFiles, EMFILE},       {kFileNotFound, ENOENT},
    {kPathNotFound, ENOTDIR}, {kFileAlreadyLocked, EWOULDBLOCK},
};

struct Settings {
  Call call;
  std::size_t skip;
  Failure failure;
  std::string tail;
  std::int32_t line_length;  // what the run takes from the tail
  bool earlier_output;
};

Settings Choose(const std::uint8_t* header) {
  Settings s{};
  s.call = kCalls[header[0] % std::size(kCalls)];
  // Most runs make few calls of each kind; now and then many reads or writes succeed first.
  s.skip = header[1] < 240 ? header[1] % 16 : std::size_t{16} << (header[1] - 240) % 8;
  s.failure = kFailures[header[2] % std::size(kFailures)];
  s.tail = " in.dir out.bbs";
  s.line_length = 255;
  if ((header[3] & 0x7F) != 0) {
    s.line_length = 60 + (header[3] & 0x7F) * 3;
    s.tail += " " + std::to_string(s.line_length);
  }
  s.earlier_output = (header[3] & 0x80) == 0;
  return s;
}

struct Outcome {
  int status = 0;
  CapturedConsole console;
  std::string output;
  bool output_exists = false;
  std::string input;
  std::size_t open_handles = 0;
};

void Run(const Settings& s, std::string_view listing, Threads threads, Outcome& outcome) {
  MemoryFileSystem files;
  files.SetFile("in.dir", listing);
  if (s.earlier_output) files.SetFile("out.bbs", "STALE.ZIP    lines of an earlier run\r\n");
  files.Fail(s.call, s.failure.code, s.skip, s.failure.system);
  outcome.status = RunConversion(CommandLine(s.tail), outcome.console, files, threads, 2);
  outcome.output = files.Contents("out.bbs");
  outcome.output_exists = files.Exists("out.bbs");
  outcome.input = files.Contents("in.dir");
  outcome.open_handles = files.open_handles();
}

void ConvertUnderFaults(const std::uint8_t* header, std::string_view listing) {
  const Settings s = Choose(header);
  // By the listing's size, as the program goes: under 64 KiB, as fuzz inputs are, one thread.
  Outcome one;
  Run(s, listing, Threads::kByListingSize, one);
  Require(one.open_handles == 0, "every file is closed");
  Require(one.input == listing, "the input is left as it was");
  if (one.status == 0) {
    Require(one.output == testing::ConvertListing(listing, s.line_length).output,
            "a run that ends with status 0 wrote every line");
  }

  Outcome two;
  Run(s, listing, Threads::kTwo, two);
  Require(two.status == one.status, "a run on two threads ends with the same status");
  Require(two.console.bytes() == one.console.bytes(), "a run on two threads types the same bytes");
  Require(two.console.failures() == one.console.failures(),
          "a run on two threads reports the same failures");
  Require(two.console.remarks() == one.console.remarks(),
          "a run on two threads remarks the same lines");
  Require(two.output_exists == one.output_exists && two.output == one.output,
          "a run on two threads leaves the same output");
  Require(two.open_handles == 0, "every file of a run on two threads is closed");
  Require(two.input == listing, "a run on two threads leaves the input as it was");
}

}  // namespace
}  // namespace brevor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  brevor::fuzz::ConvertUnderFaults(
      data, std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4));
  return 0;
}
