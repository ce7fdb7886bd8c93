// For the fuzz targets built under ThreadSanitizer: clang 14 instruments the coverage counters
// that libFuzzer's instrumentation bumps in every function, without atomics, so that a function
// that runs on two threads at once is reported as a race on its counter. Such a race is the
// fuzzer's own bookkeeping and says nothing of the program: a report whose every access lies
// among the counters is dropped, and every other goes on as ThreadSanitizer makes it.
#include <cstddef>

namespace __tsan {  // NOLINT(bugprone-reserved-identifier): the runtime's own hook
struct ReportDesc;
// The runtime's hook for every report, a weak function of its own that a program may replace:
// true drops the report.
bool OnReport(const ReportDesc* report, bool suppressed);
}  // namespace __tsan

extern "C" {
// The runtime's interface for reading a report (compiler-rt's tsan_interface.h).
int __tsan_get_report_data(void* report, const char** description, int* count, int* stack_count,
                           int* mop_count, int* loc_count, int* mutex_count, int* thread_count,
                           int* unique_tid_count, void** sleep_trace, std::size_t trace_size);
int __tsan_get_report_mop(void* report, std::size_t idx, int* tid, void** addr, int* size,
                          int* write, int* atomic, void** trace, std::size_t trace_size);
// The counters' section, as the linker bounds it.
extern char __start___sancov_cntrs[] __attribute__((weak));
extern char __stop___sancov_cntrs[] __attribute__((weak));
}

// Runs inside the runtime, which holds its locks meanwhile: neither checked for races nor
// counted for coverage (a counter bumped here would be a race reported inside a report).
__attribute__((no_sanitize("thread", "coverage"))) bool __tsan::OnReport(const ReportDesc* report,
                                                                         bool suppressed) {
  if (suppressed) return true;
  void* const described = const_cast<ReportDesc*>(report);  // NOLINT: the interface takes void*
  const char* description = nullptr;
  int count = 0, stacks = 0, accesses = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
  void* sleep = nullptr;
  if (__tsan_get_report_data(described, &description, &count, &stacks, &accesses, &locations,
                             &mutexes, &threads, &tids, &sleep, 1) == 0 ||
      accesses == 0) {
    return false;
  }
  for (int i = 0; i < accesses; ++i) {
    int tid = 0, size = 0, write = 0, atomic = 0;
    void* address = nullptr;
    void* trace = nullptr;
    if (__tsan_get_report_mop(described, static_cast<std::size_t>(i), &tid, &address, &size, &write,
                              &atomic, &trace, 1) == 0 ||
        __start___sancov_cntrs == nullptr || static_cast<char*>(address) < __start___sancov_cntrs ||
        static_cast<char*>(address) >= __stop___sancov_cntrs) {
      return false;
    }
  }
  return true;
}
