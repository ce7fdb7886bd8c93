// Runs the built program as a separate process, the way a user or script would.
#ifndef BREVOR_TESTS_SUPPORT_PROCESS_H_
#define BREVOR_TESTS_SUPPORT_PROCESS_H_

#include <string>
#include <vector>

namespace brevor::testing {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string stdout_bytes;
};

/// Runs `program` with `arguments` in `directory`, standard input from /dev/null, and
/// returns its exit status and everything it wrote to standard output.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory);

struct Launch;
/// The same for a launch of child_process.h; its standard output is the capture.
ProcessResult RunProgram(Launch launch);

/// The program the end-to-end tests run: the one just built, or the command that the
/// environment variable BREVOR_TEST_PROGRAM names (such as a wrapper that runs another build of
/// it under an emulator), taken as an absolute path.
std::string ProgramUnderTest();

/// A fresh directory that is removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace brevor::testing

#endif  // BREVOR_TESTS_SUPPORT_PROCESS_H_
