#include <pthread.h>

#include "os/thread.h"

namespace brevor {
namespace {

void* Run(void* self) {
  static_cast<const Thread*>(self)->RunBody();
  return nullptr;
}

}  // namespace

bool Thread::Start(void (*body)(void*), void* context) {
  body_ = body;
  context_ = context;
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  // The default (8 MiB) would be address space a run under a memory limit may not have.
  pthread_t thread{};
  running_ = ::pthread_attr_setstacksize(&attributes, kStackBytes) == 0 &&
             ::pthread_create(&thread, &attributes, &Run, this) == 0;
  ::pthread_attr_destroy(&attributes);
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
