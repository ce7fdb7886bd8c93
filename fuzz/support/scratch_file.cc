#include "support/scratch_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace brevor::fuzz {
namespace {

[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

ScratchFile::ScratchFile() {
  fd_ = ::memfd_create("brevor-fuzz", MFD_CLOEXEC);
  if (fd_ >= 0) {
    // Opening this name reopens the file itself, as a path on disk would.
    name_ = "/proc/self/fd/" + std::to_string(fd_);
    const int probe = ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
    if (probe >= 0) {
      ::close(probe);
      return;
    }
    ::close(fd_);
  }
  // Not under TMPDIR: the name goes onto a command line and must hold no separator.
  std::string pattern = "/tmp/brevor-fuzz-XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) Die("brevor fuzz: no scratch file");
  name_ = pattern;
  on_disk_ = true;
}

ScratchFile::~ScratchFile() {
  if (on_disk_) ::unlink(name_.c_str());
  ::close(fd_);
}

void ScratchFile::Fill(std::string_view bytes) {
  if (::ftruncate(fd_, 0) != 0) Die("brevor fuzz: ftruncate");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) Die("brevor fuzz: pwrite");
    done += static_cast<std::size_t>(n);
  }
}

std::string ScratchFile::Contents() const {
  std::string bytes;
  char chunk[65536];
  off_t offset = 0;
  while (true) {
    const ssize_t n = ::pread(fd_, chunk, sizeof chunk, offset);
    if (n < 0) Die("brevor fuzz: pread");
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
}

}  // namespace brevor::fuzz
