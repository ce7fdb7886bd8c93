#include "os/thread.h"
#include "os/windows_api.h"

namespace brevor {
namespace {

DWORD WINAPI Run(LPVOID self) {
  static_cast<const Thread*>(self)->RunBody();
  return 0;
}

}  // namespace

bool Thread::Start(void (*body)(void*), void* context) {
  body_ = body;
  context_ = context;
  // Only the reserve is given: the default (1 MiB, as the program's own) would be address
  // space a run under a memory limit may not have.
  const HANDLE thread =
      ::CreateThread(nullptr, kStackBytes, &Run, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  running_ = thread != nullptr;
  handle_ = reinterpret_cast<std::uintptr_t>(thread);
  return running_;
}

void Thread::Join() {
  if (!running_) return;
  const HANDLE thread = reinterpret_cast<HANDLE>(handle_);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  running_ = false;
}

}  // namespace brevor
