/*
 * Gives tests scratch directories and whole-file access on the real file system.
 */
#include "testing/support/files.h"

#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace brevor::testing {

TempDir::TempDir(const std::string& base) {
  std::string pattern = base + "/brevor-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so `pattern` is the real path only after this
  // call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed in " + base);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only directories behind; make them removable first.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // Done before the iterator's next step, which is when it descends, so a directory that was
    // closed to reading can still be entered.
    if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string MemoryBackedBase() {
  struct statfs st;
  // The type check matters: a /dev/shm on an ordinary disk yields the empty string.
  return ::statfs("/dev/shm", &st) == 0 && st.f_type == TMPFS_MAGIC ? "/dev/shm" : "";
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace brevor::testing
