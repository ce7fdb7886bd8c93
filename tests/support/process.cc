/*
 * Runs a program to its end with its standard output caught in a temporary file, and gives tests
 * scratch directories and whole-file reads and writes. Both RunProgram forms end in the one taking
 * a Launch, which starts the child, waits for it and only then reads the capture. ProgramUnderTest
 * picks the binary.
 */
#include "support/process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/child_process.h"

namespace brevor::testing {

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory) {
  Launch launch;
  launch.arguments = arguments;
  launch.directory = directory;
  launch.program = program;
  return RunProgram(launch);
}

ProcessResult RunProgram(Launch launch) {
  ProcessResult result;
  char capture_name[] = "/tmp/brevor-stdout-XXXXXX";
  const int capture = ::mkostemp(capture_name, O_CLOEXEC);
  // Without a capture file nothing is started: status stays -1 and the output empty.
  if (capture < 0) return result;
  ::unlink(capture_name);
  launch.stdout_fd = capture;
  // Waiting before reading cannot deadlock, since a file, unlike a pipe, never fills up waiting
  // for a reader. The child's writes move the file offset it shares with this descriptor, hence
  // the rewind afterwards.
  result.status = WaitForExit(StartProgram(launch));

  ::lseek(capture, 0, SEEK_SET);
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(capture, buffer, sizeof buffer)) > 0) {
    result.stdout_bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(capture);
  return result;
}

std::string ProgramUnderTest() {
  const char* program = std::getenv("BREVOR_TEST_PROGRAM");
  // Set but empty counts as unset.
  if (program == nullptr || *program == '\0') return BREVOR_BINARY;
  // RunProgram changes into the test's directory before it starts the program.
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(program, ignored);
  return absolute.empty() ? std::string(program) : absolute.string();
}

TempDir::TempDir() {
  char name[] = "/tmp/brevor-test-XXXXXX";
  if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only directories behind; make them removable first.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // The iterator enters a directory only on its next step, so the new mode already applies then.
    if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  // A file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link exists too.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace brevor::testing
