// A library the tests preload into the built program (LD_PRELOAD): close() of the file whose
// path ends in the name BREVOR_CLOSE_FAILS gives releases the file, and then returns -1 with
// errno EIO, as a close on NFS does when the server refused writes that the program had been
// told went through. Every other close is the system's own.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

bool Fails(int fd) {
  const char* name = getenv("BREVOR_CLOSE_FAILS");
  if (name == nullptr || *name == '\0') return false;
  char link[32];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t got = readlink(link, path, sizeof path - 1);
  if (got <= 0) return false;
  const auto length = static_cast<size_t>(got);
  path[length] = '\0';
  const size_t name_length = strlen(name);
  return length > name_length && path[length - name_length - 1] == '/' &&
         strcmp(path + length - name_length, name) == 0;
}

}  // namespace

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const auto system_close = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  const bool fails = Fails(fd);
  const int closed = system_close(fd);
  if (!fails || closed != 0) return closed;
  errno = EIO;
  return -1;
}
