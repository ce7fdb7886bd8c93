// Scratch directories and whole-file reads and writes on the real disk.
#ifndef BREVOR_TESTING_SUPPORT_FILES_H_
#define BREVOR_TESTING_SUPPORT_FILES_H_

#include <string>

namespace brevor::testing {

/// A fresh directory under `base` that is removed with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& base = "/tmp");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// A base for TempDir whose files live in memory (tmpfs), or empty when there is none: a
/// sparse file of gibibytes then takes no room and reads fast.
std::string MemoryBackedBase();

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_SUPPORT_FILES_H_
