// A second thread for a run (one source per platform).
#ifndef BREVOR_OS_THREAD_H_
#define BREVOR_OS_THREAD_H_

#include <cstddef>
#include <cstdint>

namespace brevor {

class Thread {
 public:
  /// Enough for the deepest call a run makes (its records live on the heap), and small, so
  /// that a run on two threads needs little more address space than a run on one.
  static constexpr std::size_t kStackBytes = 256 * 1024;

  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  /// Joins the thread if it still runs.
  ~Thread() { Join(); }

  /// Starts body(context) on a thread of its own, with a stack of kStackBytes, where the
  /// platform can on another processor than the caller's. False when the system gives no
  /// thread (a limit on threads or on memory): nothing has started then.
  bool Start(void (*body)(void*), void* context);
  /// Waits until the body has returned.
  void Join();

  /// What the platform's new thread runs: the body, with its context.
  void RunBody() const { body_(context_); }
  /// The processor the thread was kept off at its start, to take back; -1 for none.
  int started_away_from() const { return started_away_from_; }

 private:
  void (*body_)(void*) = nullptr;
  void* context_ = nullptr;
  std::uintptr_t handle_ = 0;  // the system's name for the thread, while it runs
  bool running_ = false;
  int started_away_from_ = -1;
};

}  // namespace brevor

#endif  // BREVOR_OS_THREAD_H_
