// Times two commands as whole processes, in turn, A B A B ..., and prints each pair's wall
// times and, last, the median, minimum and maximum of the ratios A / B (and A's slowest run
// against its median run). A program of its own, so that what it adds to a run (a fork, an
// exec, a wait) is the same for both and small beside a run of a millisecond, as a shell's
// would not be.
//
//   time_pairs RUNS SINK OUTPUT -- A ARG... -- B ARG...
//
// SINK is where standard output goes: null (/dev/null), pipe (a pipe this program drains) or
// file (a file, new for every run). OUTPUT is new (the output file, the command's second
// argument, is removed before every run) or old (it is left as the command's last run left it;
// one untimed run of each makes it first). Both commands run once untimed first, to warm the
// page cache.
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Sink { kNull, kPipe, kFile };

std::int64_t NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// One run of `command` with standard output to `sink`; its wall time in microseconds, or -1.
std::int64_t TimeOne(const std::vector<char*>& command, Sink sink, const std::string& console) {
  int ends[2] = {-1, -1};
  if (sink == Sink::kPipe && pipe(ends) != 0) return -1;
  const std::int64_t start = NowMicroseconds();
  const pid_t pid = fork();
  if (pid == 0) {
    int out = -1;
    if (sink == Sink::kNull) out = open("/dev/null", O_WRONLY);
    if (sink == Sink::kFile) out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (sink == Sink::kPipe) out = ends[1];
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    if (sink == Sink::kPipe) close(ends[0]);
    execv(command[0], command.data());
    _exit(127);
  }
  if (sink == Sink::kPipe) {
    close(ends[1]);
    char drain[65536];
    while (read(ends[0], drain, sizeof drain) > 0) {
    }
    close(ends[0]);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  const std::int64_t end = NowMicroseconds();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? end - start : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int Usage() {
  std::fprintf(stderr, "usage: time_pairs RUNS null|pipe|file new|old -- A ARG... -- B ARG...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return Usage();
  const int runs = std::atoi(argv[1]);
  const std::string sink_name = argv[2], output = argv[3];
  const Sink sink = sink_name == "pipe"   ? Sink::kPipe
                    : sink_name == "file" ? Sink::kFile
                                          : Sink::kNull;
  if (runs < 1 || (sink_name != "null" && sink_name != "pipe" && sink_name != "file") ||
      (output != "new" && output != "old") || std::strcmp(argv[4], "--") != 0) {
    return Usage();
  }
  std::vector<char*> a, b;
  int i = 5;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) a.push_back(argv[i]);
  for (++i; i < argc; ++i) b.push_back(argv[i]);
  if (a.size() < 3 || b.size() < 3) return Usage();  // a program, its input, its output
  a.push_back(nullptr);
  b.push_back(nullptr);
  const std::string console = std::string(a[2]) + ".console";

  const auto time = [&](const std::vector<char*>& command) {
    if (output == "new") unlink(command[2]);
    return TimeOne(command, sink, console);
  };
  if (time(a) < 0 || time(b) < 0) {
    std::fprintf(stderr, "time_pairs: a command failed\n");
    return 1;
  }
  std::vector<double> ratios, ta, tb;
  for (int run = 0; run < runs; ++run) {
    const std::int64_t t_a = time(a), t_b = time(b);
    if (t_a <= 0 || t_b <= 0) {
      std::fprintf(stderr, "time_pairs: a command failed\n");
      return 1;
    }
    ta.push_back(static_cast<double>(t_a));
    tb.push_back(static_cast<double>(t_b));
    ratios.push_back(static_cast<double>(t_a) / static_cast<double>(t_b));
    std::printf("pair %d: %.3f ms %.3f ms ratio %.3f\n", run + 1, static_cast<double>(t_a) / 1e3,
                static_cast<double>(t_b) / 1e3, ratios.back());
  }
  unlink(console.c_str());
  // Last, A's slowest run against its median: how far one run strays from the usual one.
  std::printf(
      "ratio_median=%.3f ratio_min=%.3f ratio_max=%.3f a_ms=%.3f b_ms=%.3f a_slowest=%.3f\n",
      Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
      *std::max_element(ratios.begin(), ratios.end()), Median(ta) / 1e3, Median(tb) / 1e3,
      static_cast<double>(*std::max_element(ta.begin(), ta.end())) / Median(ta));
  return 0;
}
