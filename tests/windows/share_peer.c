/* A second program on the board, for the share-mode tests of brevor.exe:
 *   share_peer hold FILE READY SECONDS
 *     opens (or creates) FILE for writing, letting others only read it, creates READY to say
 *     so, and keeps FILE open for SECONDS or until it is killed;
 *   share_peer try FILE
 *     tells whether FILE may be opened for reading and for writing while another program has
 *     it open; exit status 0 when reading is allowed and writing is refused as a sharing
 *     violation, as while brevor holds it, 1 otherwise.
 * Exit status 2 on wrong use or when FILE cannot be held. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static int Hold(const char* name, const char* ready_name, int seconds) {
  HANDLE held = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "share_peer: cannot hold %s: error %lu\n", name, GetLastError());
    return 2;
  }
  HANDLE ready =
      CreateFileA(ready_name, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (ready == INVALID_HANDLE_VALUE) return 2;
  CloseHandle(ready);
  Sleep((DWORD)seconds * 1000);
  CloseHandle(held);
  return 0;
}

/* The error of opening NAME with ACCESS while letting others do anything; 0 when it opens. */
static DWORD OpenError(const char* name, DWORD access) {
  HANDLE h = CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(h);
  return 0;
}

static int Try(const char* name) {
  const DWORD read_error = OpenError(name, GENERIC_READ);
  const DWORD write_error = OpenError(name, GENERIC_WRITE);
  printf("%s: read %s (%lu), write %s (%lu)\n", name, read_error == 0 ? "allowed" : "refused",
         read_error, write_error == 0 ? "allowed" : "refused", write_error);
  return read_error == 0 && write_error == ERROR_SHARING_VIOLATION ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "hold") == 0) return Hold(argv[2], argv[3], atoi(argv[4]));
  if (argc == 3 && strcmp(argv[1], "try") == 0) return Try(argv[2]);
  fputs("usage: share_peer hold FILE READY SECONDS | share_peer try FILE\n", stderr);
  return 2;
}
