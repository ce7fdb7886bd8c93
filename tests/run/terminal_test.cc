// What a person sees on a terminal against what a file or pipe keeps. The built program runs on
// a pseudo-terminal (raw, so the bytes read are the program's own, with no LF to CR LF), into a
// pipe and into a file, under chosen locales; the golden files of tests/data/e2e hold what it
// types. Only a terminal may change those bytes: the shade becomes U+2592 when the locale's
// character set for character types is UTF-8, and an open meter line gets a line feed at exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/shade.h"

namespace brevor {
namespace {

using testing::FileExists;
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

// Everything until the writing side is gone: end of file on a pipe, EIO on a terminal's master.
std::string Drain(int fd) {
  std::string bytes;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return bytes;
    }
  }
}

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

  std::vector<std::string> strings = {BREVOR_BINARY};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin"};
  env_strings.insert(env_strings.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, STDIN_FILENO);
    ::dup2(write_fd, STDOUT_FILENO);
    if (read_fd >= 0) ::close(read_fd);
    ::close(write_fd);
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (read_fd >= 0) {
    ::close(write_fd);  // the child's copy is then the only writer left
    result.bytes = Drain(read_fd);
    ::close(read_fd);
  }
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (read_fd < 0) {
    ::lseek(write_fd, 0, SEEK_SET);
    result.bytes = Drain(write_fd);
    ::close(write_fd);
  }
  return result;
}

// One golden case of tests/data/e2e: its expected files and a directory holding its input.
struct Golden {
  explicit Golden(const std::string& name, const std::string& data = "") {
    const std::string folder = std::string(BREVOR_TEST_DATA) + "/e2e/" + name;
    const std::string input =
        std::string(BREVOR_TEST_DATA) + "/e2e/" + (data.empty() ? name : data) + "/input.dir";
    if (FileExists(input)) WriteFileBytes(dir.File("input.dir"), ReadFileBytes(input));
    stdout_bytes = ReadFileBytes(folder + "/expected.stdout");
    status = std::stoi(ReadFileBytes(folder + "/expected.status"));
    if (FileExists(folder + "/expected.out")) out = ReadFileBytes(folder + "/expected.out");
  }
  TempDir dir;
  std::string stdout_bytes;
  int status = -1;
  std::string out;
};

const std::vector<std::string> kSortitArguments = {"input.dir", "files.bbs", "80"};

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
    ASSERT_NE(golden.stdout_bytes.find('\xB1'), std::string::npos);

    const Captured run =
        RunBrevor(Sink::kTerminal, c.environment, kSortitArguments, golden.dir.path());
    const std::string shaded = c.utf8 ? WithUtf8Shade(golden.stdout_bytes) : golden.stdout_bytes;
    EXPECT_EQ(run.bytes, shaded + "\n");
    EXPECT_EQ(run.status, golden.status);
    EXPECT_EQ(ReadFileBytes(golden.dir.File("files.bbs")), golden.out);
  }
}

// The line feed comes only when the run leaves the meter line open; a run that ends with an
// ordinary line, usage and errors included, already gives the prompt a fresh line.
TEST(TerminalRun, LineFeedOnlyAfterAnOpenMeterLine) {
  ASSERT_TRUE(HaveUtf8Locale()) << kUtf8Locale << " is not available";
  struct Case {
    const char* name;
    const char* data;
    std::vector<std::string> arguments;
    bool line_feed;
  };
  const Case cases[] = {
      {"sortit", "", kSortitArguments, true},
      {"empty", "", {"input.dir", "files.bbs"}, true},  // the closing line alone
      {"usage_none", "", {}, false},
      {"input_missing", "", {"nosuch.dir", "files.bbs"}, false},
      {"output_full", "sortit", {"input.dir", "/dev/full"}, false},  // error over the meter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Golden golden(c.name, c.data);
    const Captured run =
        RunBrevor(Sink::kTerminal, {"LANG=C.UTF-8"}, c.arguments, golden.dir.path());
    EXPECT_EQ(run.bytes, WithUtf8Shade(golden.stdout_bytes) + (c.line_feed ? "\n" : ""));
    EXPECT_EQ(run.status, golden.status);
  }
}

// Files and pipes keep every byte of the golden output, whatever the locale says.
TEST(RedirectedRun, KeepsTheGoldenBytesUnderAUtf8Locale) {
  ASSERT_TRUE(HaveUtf8Locale()) << kUtf8Locale << " is not available";
  struct Case {
    const char* name;
    const char* data;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"sortit", "", kSortitArguments},
      {"output_full", "sortit", {"input.dir", "/dev/full"}},
  };
  for (const Sink sink : {Sink::kFile, Sink::kPipe}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " into a " + SinkName(sink));
      Golden golden(c.name, c.data);
      const Captured run =
          RunBrevor(sink, {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"}, c.arguments, golden.dir.path());
      EXPECT_EQ(run.bytes, golden.stdout_bytes);
      EXPECT_EQ(run.status, golden.status);
      if (!golden.out.empty()) {
        EXPECT_EQ(ReadFileBytes(golden.dir.File("files.bbs")), golden.out);
      }
    }
  }
}

}  // namespace
}  // namespace brevor
