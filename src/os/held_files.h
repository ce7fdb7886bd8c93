// The files one file system object holds open, known by identity rather than by name.
//
// Share modes do not bind on every platform, not even inside one process, so a file system
// refuses to open or empty a file it already holds: a run whose output names its input (or a
// link to it) must fail instead of destroying the input.
#ifndef BREVOR_OS_HELD_FILES_H_
#define BREVOR_OS_HELD_FILES_H_

#include <cstdint>
#include <vector>

#include "os/file_system.h"

namespace brevor {

class HeldFiles {
 public:
  bool Holds(const FileIdentity& identity) const {
    for (const Held& f : held_) {
      if (f.identity == identity) return true;
    }
    return false;
  }
  void Add(FileHandle handle, const FileIdentity& identity) { held_.push_back({handle, identity}); }
  void Forget(FileHandle handle) {
    for (std::size_t i = 0; i < held_.size(); ++i) {
      if (held_[i].handle == handle) {
        held_[i] = held_.back();
        held_.pop_back();
        return;
      }
    }
  }
  bool empty() const { return held_.empty(); }
  /// The highest handle held, or `floor` when none is higher.
  FileHandle highest(FileHandle floor) const {
    for (const Held& f : held_) floor = f.handle > floor ? f.handle : floor;
    return floor;
  }
  /// Calls `each` with every handle held.
  template <typename Each>
  void ForEach(Each&& each) const {
    for (const Held& f : held_) each(f.handle);
  }

 private:
  struct Held {
    FileHandle handle;
    FileIdentity identity;
  };
  std::vector<Held> held_;
};

}  // namespace brevor

#endif  // BREVOR_OS_HELD_FILES_H_
