// Running as somebody the permission bits bind: the tests often run as root, whom they do not.
#ifndef BREVOR_TESTING_SUPPORT_PRIVILEGES_H_
#define BREVOR_TESTING_SUPPORT_PRIVILEGES_H_

namespace brevor::testing {

/// Exit status of a child that was to give up root and could not.
inline constexpr int kCannotDropPrivileges = 200;

/// As root: becomes user and group 65534 for good. Otherwise nothing is needed. False when
/// root could not be given up. For a child process: the change cannot be undone.
bool DropPrivileges();

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_PRIVILEGES_H_
