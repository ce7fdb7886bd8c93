/*
 * Trades root for an unprivileged identity.
 */
#include "testing/support/privileges.h"

#include <grp.h>
#include <unistd.h>

namespace brevor::testing {

bool DropPrivileges() {
  constexpr uid_t kNobody = 65534;
  if (::geteuid() != 0) return true;  // permission bits bind already
  // Groups go first: after setresuid the process lacks the privilege to change them.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

}  // namespace brevor::testing
