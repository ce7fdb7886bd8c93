// The built program with a standard stream that is one of its own files: the console must not
// type into the listing it reads or writes, and nothing is opened for writing then.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/support/error_line.h"
#include "testing/support/files.h"
#include "testing/support/listings.h"
#include "testing/support/process.h"

namespace brevor {
namespace {

using testing::Launch;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr std::string_view kAnnounced =
    "Brevor 1.0\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\n"
    "Converting INPUT.DIR to FILES.BBS.\r\n";

std::string Refused(const std::string& name) {
  return std::string(kAnnounced) + "Error Opening " + name + " " +
         testing::ErrorLine("Access Denied");
}

// Each stream as the shell would open it for `>> name` (appending, so that whatever is typed
// shows after the file's own bytes), or a file of the test's own.
TEST(StandardStreams, AStreamThatIsOneOfTheFilesRefusesTheRun) {
  const std::string listing = testing::SampleListing(3);
  const std::string old = "OLDER.ZIP       1234  01-02-95  An older listing\r\n";
  const struct {
    const char* what;
    std::string output_name;  // the second argument
    const char* stdout_into;  // the file standard output appends to; nullptr: a capture
    const char* stderr_into;  // the same for standard error
    std::string typed;        // what the capture of standard output gets
    std::string told;         // what the capture of standard error gets
  } cases[] = {
      {"> files.bbs", "files.bbs", "files.bbs", nullptr, "",
       "brevor: files.bbs: standard output is this file\n"},
      {"/dev/stdout > files.bbs", "/dev/stdout", "files.bbs", nullptr, "",
       "brevor: /dev/stdout: standard output is this file\n"},
      {">> input.dir", "files.bbs", "input.dir", nullptr, "",
       "brevor: input.dir: standard output is this file\n"},
      {"> files.bbs 2>&1", "files.bbs", "files.bbs", "files.bbs", "", ""},
      {"2> files.bbs", "files.bbs", nullptr, "files.bbs", Refused("FILES.BBS"), ""},
      {"2>> input.dir", "files.bbs", nullptr, "input.dir", Refused("INPUT.DIR"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir.File("input.dir"), listing);
    WriteFileBytes(dir.File("files.bbs"), old);
    const auto stream = [&](const char* into) {
      return into == nullptr ? -1 : ::open(dir.File(into).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    };
    const int out = stream(c.stdout_into);
    const int err = stream(c.stderr_into);
    Launch launch{{"input.dir", c.output_name}, dir.path()};
    if (err >= 0) launch.stderr_fd = err;
    std::string typed;
    int status;
    if (out >= 0) {
      launch.stdout_fd = out;
      testing::Pipe error;
      if (err < 0) launch.stderr_fd = error.write_end();
      status = testing::WaitForExit(testing::StartProgram(launch));
      error.CloseWriteEnd();
      EXPECT_EQ(err < 0 ? testing::ReadToEnd(error.read_end()) : "", c.told);
    } else {
      launch.capture_stderr = err < 0;
      const testing::ProcessResult run = testing::RunProgram(launch);
      status = run.status;
      typed = run.stdout_bytes;
      EXPECT_EQ(run.stderr_bytes, c.told);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(ReadFileBytes(dir.File("input.dir")), listing);
    EXPECT_EQ(ReadFileBytes(dir.File("files.bbs")), old);
  }
}

}  // namespace
}  // namespace brevor
