#include <pthread.h>

#include <initializer_list>

#include "os/placement.h"
#include "os/thread.h"

namespace brevor {
namespace {

void* Run(void* self) {
  const auto& thread = *static_cast<const Thread*>(self);
  TakeBackProcessor(thread.started_away_from());
  thread.RunBody();
  return nullptr;
}

}  // namespace

bool Thread::Start(void (*body)(void*), void* context) {
  body_ = body;
  context_ = context;
  pthread_t thread{};
  // Away from this processor first; where the system refuses that (a set of processors it
  // changed meanwhile), anywhere: the thread matters more than where it starts.
  for (const bool away : {true, false}) {
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return false;
    started_away_from_ = away ? StartAway(attributes) : -1;
    // The default (8 MiB) would be address space a run under a memory limit may not have.
    running_ = ::pthread_attr_setstacksize(&attributes, kStackBytes) == 0 &&
               ::pthread_create(&thread, &attributes, &Run, this) == 0;
    ::pthread_attr_destroy(&attributes);
    if (running_ || started_away_from_ < 0) break;
  }
  static_assert(sizeof(pthread_t) <= sizeof(handle_));
  handle_ = static_cast<std::uintptr_t>(thread);
  return running_;
}

void Thread::Join() {
  if (!running_) return;
  ::pthread_join(static_cast<pthread_t>(handle_), nullptr);
  running_ = false;
}

}  // namespace brevor
