// The output file written where the lines are made: created, added to and closed on the
// calling thread.
#ifndef BREVOR_LISTING_FILE_OUTPUT_H_
#define BREVOR_LISTING_FILE_OUTPUT_H_

#include <string_view>

#include "listing/output_sink.h"
#include "os/file_system.h"
#include "text/file/error_state.h"
#include "text/file/text_file.h"

namespace brevor {

class FileOutput final : public OutputSink {
 public:
  /// `files` must outlive the output.
  explicit FileOutput(FileSystem& files);

  /// An existing file is emptied only when every whole line of its first 64 KiB is blank or
  /// an entry line, as every line a run writes is: a listing named as the output by a slip of
  /// the hand keeps every byte (code 5).
  void Create(std::string_view name, LineEnd end, ErrorState& error) override;
  bool Add(std::string_view line, ErrorState& error) override;
  bool Close(ErrorState& error) override;

 private:
  OutputRecord record_;  // the file's record; the lines come whole, so it is never filled
  TextFile file_;
};

}  // namespace brevor

#endif  // BREVOR_LISTING_FILE_OUTPUT_H_
