/*
 * Unshares the calling process, then maps its effective ids to 0 through /proc/self.
 */
#include "testing/support/namespaces.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace brevor::testing {

bool EnterMountNamespace() {
  // Read before unshare: until the maps are written, the new namespace reports the overflow ids
  // instead.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  const auto write = [](const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY);
    const bool done =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return done;
  };
  // Without privilege, the kernel refuses the gid_map write unless setgroups is denied first.
  write("/proc/self/setgroups", "deny");
  if (!write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
      !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
    return false;
  }
  ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
  return true;
}

}  // namespace brevor::testing
