#include "os/thread.h"

namespace brevor {

void* Thread::Run(void* self) {
  const Thread& thread = *static_cast<Thread*>(self);
  thread.body_(thread.context_);
  return nullptr;
}

bool Thread::Start(void (*body)(void*), void* context) {
  body_ = body;
  context_ = context;
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  // The default (8 MiB) would be address space a run under a memory limit may not have.
  running_ = ::pthread_attr_setstacksize(&attributes, kStackBytes) == 0 &&
             ::pthread_create(&thread_, &attributes, &Thread::Run, this) == 0;
  ::pthread_attr_destroy(&attributes);
  return running_;
}

void Thread::Join() {
  if (!running_) return;
  ::pthread_join(thread_, nullptr);
  running_ = false;
}

}  // namespace brevor
