// A file that a fuzz target hands to the program by name, refilled for every input. It lives in
// memory where the system allows it, so millions of runs touch no disk.
#ifndef BREVOR_FUZZ_SUPPORT_SCRATCH_FILE_H_
#define BREVOR_FUZZ_SUPPORT_SCRATCH_FILE_H_

#include <string>
#include <string_view>

namespace brevor::fuzz {

class ScratchFile {
 public:
  /// Ends the process with a message when no file can be made at all.
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  /// A name that opens this file; it holds no blank, comma or quote.
  const std::string& name() const { return name_; }

  /// The file holds exactly `bytes` afterwards.
  void Fill(std::string_view bytes);
  /// Everything the file holds now.
  std::string Contents() const;

 private:
  int fd_ = -1;
  std::string name_;
  bool on_disk_ = false;  // an ordinary temporary file, removed again at the end
};

}  // namespace brevor::fuzz

#endif  // BREVOR_FUZZ_SUPPORT_SCRATCH_FILE_H_
