// What a person sees on a terminal against what a file or pipe keeps. The built program runs on
// a pseudo-terminal (raw, so the bytes read are the program's own, with no LF to CR LF), into a
// pipe and into a file, under chosen locales; the golden files of tests/data/e2e hold what it
// types. Only a terminal may change those bytes: the shade becomes U+2592 when the locale's
// character set for character types is UTF-8, and an open meter line gets a line feed at exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <string>
#include <vector>

#include "testing/support/files.h"
#include "testing/support/golden.h"
#include "testing/support/process.h"
#include "testing/support/shade.h"

namespace brevor {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr char kUtf8Locale[] = "C.UTF-8";

using testing::WithUtf8Shade;

bool HaveUtf8Locale() {
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, kUtf8Locale, locale_t{});
  if (locale == locale_t{}) return false;
  ::freelocale(locale);
  return true;
}

enum class Sink { kTerminal, kPipe, kFile };

const char* SinkName(Sink sink) {
  switch (sink) {
    case Sink::kTerminal:
      return "terminal";
    case Sink::kPipe:
      return "pipe";
    case Sink::kFile:
      return "file";
  }
  return "?";
}

struct Captured {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string bytes;
};

// Runs the program with exactly `environment` (beside PATH) and its standard output on `sink`.
Captured RunBrevor(Sink sink, const std::vector<std::string>& environment,
                   const std::vector<std::string>& arguments, const std::string& directory) {
  Captured result;
  int read_fd = -1;
  int write_fd = -1;
  switch (sink) {
    case Sink::kTerminal: {
      if (::openpty(&read_fd, &write_fd, nullptr, nullptr, nullptr) != 0) return result;
      termios raw;
      ::tcgetattr(write_fd, &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(write_fd, TCSANOW, &raw);
      break;
    }
    case Sink::kPipe: {
      int ends[2];
      if (::pipe(ends) != 0) return result;
      read_fd = ends[0];
      write_fd = ends[1];
      break;
    }
    case Sink::kFile: {
      char name[] = "/tmp/brevor-stdout-XXXXXX";
      write_fd = ::mkstemp(name);
      if (write_fd < 0) return result;
      ::unlink(name);
      break;
    }
  }
  // The program gets the writing side as its standard output and nothing else of ours.
  for (const int fd : {read_fd, write_fd}) {
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }

  testing::Launch launch{arguments, directory, write_fd};
  launch.environment = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  launch.environment->insert(launch.environment->end(), environment.begin(), environment.end());
  const pid_t pid = testing::StartProgram(launch);
  if (read_fd >= 0) {
    ::close(write_fd);  // the child's copy is then the only writer left
    result.bytes = testing::ReadToEnd(read_fd);
    ::close(read_fd);
  }
  result.status = testing::WaitForExit(pid);
  if (read_fd < 0) {
    ::lseek(write_fd, 0, SEEK_SET);
    result.bytes = testing::ReadToEnd(write_fd);
    ::close(write_fd);
  }
  return result;
}

// One golden case: its expected files and a directory holding its input.
struct Golden {
  explicit Golden(std::string_view name)
      : arguments(testing::GoldenCaseNamed(name).arguments),
        files(LoadGolden(testing::GoldenCaseNamed(name))) {
    if (files.input) WriteFileBytes(dir.File("input.dir"), *files.input);
  }
  std::vector<std::string> arguments;
  testing::GoldenFiles files;
  TempDir dir;
};

const std::string kSortitSummary =
    "1 entry written, 0 entries left out for want of a description.\n"
    "0 lines before the first entry dropped.\n";

// Only the character-type category of the user's locale decides, with its usual precedence.
TEST(TerminalRun, ShadeFollowsTheCharacterTypeLocale) {
  ASSERT_TRUE(HaveUtf8Locale()) << kUtf8Locale << " is not available";
  struct Case {
    std::vector<std::string> environment;
    bool utf8;
  };
  const Case cases[] = {
      {{"LC_ALL=C.UTF-8"}, true},
      {{"LANG=C.UTF-8"}, true},
      {{"LANG=C", "LC_CTYPE=C.UTF-8"}, true},
      {{"LC_ALL=C.UTF-8", "LC_CTYPE=C"}, true},
      {{}, false},
      {{"LC_ALL=C", "LANG=C.UTF-8"}, false},
      {{"LANG=C.UTF-8", "LC_CTYPE=POSIX"}, false},
      {{"LC_CTYPE=C", "LC_MESSAGES=C.UTF-8", "LC_NUMERIC=C.UTF-8"}, false},
      {{"LC_ALL=no_SUCH.UTF-8"}, false},  // a locale that cannot be loaded leaves "C"
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& e : c.environment) label += e + " ";
    SCOPED_TRACE(label);
    Golden golden("sortit");
    ASSERT_NE(golden.files.stdout_bytes.find('\xB1'), std::string::npos);

    const Captured run =
        RunBrevor(Sink::kTerminal, c.environment, golden.arguments, golden.dir.path());
    const std::string shaded =
        c.utf8 ? WithUtf8Shade(golden.files.stdout_bytes) : golden.files.stdout_bytes;
    EXPECT_EQ(run.bytes, shaded + "\n" + kSortitSummary);
    EXPECT_EQ(run.status, golden.files.status);
    EXPECT_EQ(ReadFileBytes(golden.dir.File("files.bbs")), golden.files.out.value_or(""));
  }
}

// A whole run ends its open meter line and says what it made, on a line of its own; a run
// that ends with an ordinary line, usage and errors included, already gives the prompt a fresh
// line and has nothing to sum up.
TEST(TerminalRun, AWholeRunEndsWithALineFeedAndWhatItMade) {
  ASSERT_TRUE(HaveUtf8Locale()) << kUtf8Locale << " is not available";
  struct Case {
    const char* name;
    std::string after;  // what the terminal gets beyond the golden bytes
  };
  const Case cases[] = {
      {"sortit", "\n" + kSortitSummary},
      {"empty",  // the closing line alone
       "\n0 entries written, 0 entries left out for want of a description.\n"
       "0 lines before the first entry dropped.\n"},
      {"usage_none", ""},
      {"input_missing", ""},
      {"output_full", ""},  // the error over the meter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Golden golden(c.name);
    const Captured run =
        RunBrevor(Sink::kTerminal, {"LANG=C.UTF-8"}, golden.arguments, golden.dir.path());
    EXPECT_EQ(run.bytes, WithUtf8Shade(golden.files.stdout_bytes) + c.after);
    EXPECT_EQ(run.status, golden.files.status);
  }
}

// A meter line that is the line already standing on the terminal is not drawn over itself:
// what the person sees is the same, and a terminal draws slowly. Files and pipes get every line.
TEST(TerminalRun, AMeterLineLikeTheOneStandingIsNotDrawnAgain) {
  std::string listing;
  for (int i = 0; i < 3000; ++i) {
    listing += "F" + std::to_string(10000 + i) + ".ZIP   1  01-02-95  Sorts files by name\r\n";
  }
  TempDir dir;
  WriteFileBytes(dir.File("input.dir"), listing);
  const std::vector<std::string> arguments = {"input.dir", "files.bbs"};
  const Captured file = RunBrevor(Sink::kFile, {}, arguments, dir.path());
  ASSERT_EQ(file.status, 0);
  const Captured terminal = RunBrevor(Sink::kTerminal, {}, arguments, dir.path());
  EXPECT_EQ(terminal.status, 0);

  // The file's bytes with every meter line dropped that repeats the meter line right before it.
  std::string expected;
  std::string standing;
  std::size_t meter_lines = 0;
  for (std::size_t at = 0; at < file.bytes.size();) {
    const std::size_t cr = file.bytes.find('\r', at);
    const std::size_t end = cr == std::string::npos ? file.bytes.size() : cr + 1;
    const bool line_feed = end < file.bytes.size() && file.bytes[end] == '\n';
    const std::string piece = file.bytes.substr(at, end - at + (line_feed ? 1 : 0));
    at += piece.size();
    if (!line_feed) ++meter_lines;
    if (!line_feed && piece == standing) continue;
    standing = line_feed ? "" : piece;
    expected += piece;
  }
  ASSERT_GT(meter_lines, 2900u);
  ASSERT_LT(expected.size(), file.bytes.size() / 2) << "few meter lines repeat";
  // The summary groups its digits, and each of its lines fits a terminal of 80 columns.
  const std::string summary =
      "\n3,000 entries written, 0 entries left out for want of a description.\n"
      "0 lines before the first entry dropped.\n";
  EXPECT_EQ(terminal.bytes, expected + summary);
  for (std::size_t at = 1, end; (end = summary.find('\n', at)) != std::string::npos; at = end + 1) {
    EXPECT_LE(end - at, 80u);
  }
}

// Files and pipes keep every byte of the golden output, whatever the locale says.
TEST(RedirectedRun, KeepsTheGoldenBytesUnderAUtf8Locale) {
  ASSERT_TRUE(HaveUtf8Locale()) << kUtf8Locale << " is not available";
  for (const Sink sink : {Sink::kFile, Sink::kPipe}) {
    for (const char* name : {"sortit", "output_full"}) {
      SCOPED_TRACE(std::string(name) + " into a " + SinkName(sink));
      Golden golden(name);
      const Captured run =
          RunBrevor(sink, {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"}, golden.arguments, golden.dir.path());
      EXPECT_EQ(run.bytes, golden.files.stdout_bytes);
      EXPECT_EQ(run.status, golden.files.status);
      if (golden.files.out) {
        EXPECT_EQ(ReadFileBytes(golden.dir.File("files.bbs")), *golden.files.out);
      }
    }
  }
}

// Where a run's standard output and standard error go: two different files, or one (2>&1).
enum class Streams {
  kNullAndPipe,          // the console thrown away, as under cron
  kTwoPipes,             // as a program that captures both hands them out
  kTwoFilesInOneFolder,  // as a CI runner's logs: one file system, two files
  kOneFile,              // > log 2>&1
  kOnePipe,              // 2>&1 | ...
};

struct StreamsSeen {
  int status = -1;
  std::string stdout_bytes;  // all of it for one file, nothing for /dev/null
  std::string stderr_bytes;
};

// Runs the golden case with its standard output and standard error laid out as `streams` says.
StreamsSeen RunWithStreams(const Golden& golden, Streams streams) {
  StreamsSeen seen;
  testing::Launch launch{golden.arguments, golden.dir.path()};
  switch (streams) {
    case Streams::kNullAndPipe: {
      const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (null < 0) return seen;
      testing::Pipe error;
      launch.stdout_fd = null;
      launch.stderr_fd = error.write_end();
      const pid_t pid = testing::StartProgram(launch);
      ::close(null);
      error.CloseWriteEnd();
      seen.stderr_bytes = testing::ReadToEnd(error.read_end());
      seen.status = testing::WaitForExit(pid);
      break;
    }
    case Streams::kTwoPipes: {
      testing::Pipe output;
      testing::Pipe error;
      launch.stdout_fd = output.write_end();
      launch.stderr_fd = error.write_end();
      const pid_t pid = testing::StartProgram(launch);
      output.CloseWriteEnd();
      error.CloseWriteEnd();
      // Both at once: a full pipe of either must not hold up the other.
      std::future<std::string> console = std::async(
          std::launch::async, [&output] { return testing::ReadToEnd(output.read_end()); });
      seen.stderr_bytes = testing::ReadToEnd(error.read_end());
      seen.stdout_bytes = console.get();
      seen.status = testing::WaitForExit(pid);
      break;
    }
    case Streams::kTwoFilesInOneFolder: {
      const TempDir logs;
      const int output = ::open(logs.File("stdout").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      const int error = ::open(logs.File("stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (output >= 0 && error >= 0) {
        launch.stdout_fd = output;
        launch.stderr_fd = error;
        seen.status = testing::WaitForExit(testing::StartProgram(launch));
        seen.stdout_bytes = ReadFileBytes(logs.File("stdout"));
        seen.stderr_bytes = ReadFileBytes(logs.File("stderr"));
      }
      for (const int fd : {output, error}) {
        if (fd >= 0) ::close(fd);
      }
      break;
    }
    case Streams::kOneFile: {
      const TempDir logs;
      const int both = ::open(logs.File("log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (both < 0) return seen;
      launch.stdout_fd = launch.stderr_fd = both;
      seen.status = testing::WaitForExit(testing::StartProgram(launch));
      ::close(both);
      seen.stdout_bytes = ReadFileBytes(logs.File("log"));
      break;
    }
    case Streams::kOnePipe: {
      testing::Pipe both;
      launch.stdout_fd = launch.stderr_fd = both.write_end();
      const pid_t pid = testing::StartProgram(launch);
      both.CloseWriteEnd();
      seen.stdout_bytes = testing::ReadToEnd(both.read_end());
      seen.status = testing::WaitForExit(pid);
      break;
    }
  }
  return seen;
}

// A run whose standard error is another file than its standard output (the console thrown away,
// or kept apart) still shows why it failed there: each failure line, and the usage, once more.
// Where both are one file (2>&1, a terminal), nothing shows twice. Only which file each is
// tells the two apart: two pipes, or two files in one folder, share their device.
TEST(RedirectedRun, FailuresAlsoGoToStandardErrorWhenItIsAnotherFile) {
  const struct {
    const char* name;
    std::string error;
  } cases[] = {
      {"input_missing", "brevor: nosuch.dir: No such file or directory\n"},
      {"input_path_missing", "brevor: nodir/nosuch.dir: No such file or directory\n"},
      {"input_is_directory", "brevor: .: Is a directory\n"},
      {"output_path_missing", "brevor: nodir/files.bbs: No such file or directory\n"},
      {"output_full", "brevor: /dev/full: No space left on device\n"},
      {"output_is_input", "brevor: input.dir: the output is the input\n"},
      {"usage_none",
       "brevor: missing input file name\n"
       "brevor: Try 'brevor --help' for more information.\n"},
      {"usage_one",
       "brevor: missing output file name after 'input.dir'\n"
       "brevor: Try 'brevor --help' for more information.\n"},
      {"sortit", ""},
  };
  const struct {
    Streams streams;
    const char* what;
    bool apart;
  } layouts[] = {
      {Streams::kNullAndPipe, "> /dev/null 2| pipe", true},
      {Streams::kTwoPipes, "| pipe 2| another pipe", true},
      {Streams::kTwoFilesInOneFolder, "> log/stdout 2> log/stderr", true},
      {Streams::kOneFile, "> log 2>&1", false},
      {Streams::kOnePipe, "2>&1 | pipe", false},
  };
  for (const auto& c : cases) {
    for (const auto& layout : layouts) {
      SCOPED_TRACE(std::string(c.name) + ", " + layout.what);
      const Golden golden(c.name);
      const StreamsSeen seen = RunWithStreams(golden, layout.streams);
      EXPECT_EQ(seen.status, golden.files.status);
      if (layout.apart) {
        EXPECT_EQ(seen.stderr_bytes, c.error);
        if (layout.streams != Streams::kNullAndPipe) {
          EXPECT_EQ(seen.stdout_bytes, golden.files.stdout_bytes);
        }
      } else {
        EXPECT_EQ(seen.stdout_bytes, golden.files.stdout_bytes);  // the golden bytes alone
      }
    }
  }
}

}  // namespace
}  // namespace brevor
