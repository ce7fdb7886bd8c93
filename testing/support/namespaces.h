// A user and mount namespace of the test's own, in a child process: file systems can be
// mounted there without being root (a small one that fills up, a read-only one, an empty /dev),
// and they go with the child.
#ifndef BREVOR_TESTING_SUPPORT_NAMESPACES_H_
#define BREVOR_TESTING_SUPPORT_NAMESPACES_H_

namespace brevor::testing {

/// Exit status of a child that found no namespace or mount of its own; the test is skipped.
inline constexpr int kNoNamespaceOfOurOwn = 201;

/// Enters new user and mount namespaces, as root of the user namespace, with the mounts made
/// private. False where the system allows no such thing.
bool EnterMountNamespace();

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_NAMESPACES_H_
