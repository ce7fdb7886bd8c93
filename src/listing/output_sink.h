// Where a run's finished lines go. The conversion neither knows nor asks where that is: the
// output file written on the same thread (FileOutput), or a thread that writes it (the relay
// of a run on two threads).
#ifndef BREVOR_LISTING_OUTPUT_SINK_H_
#define BREVOR_LISTING_OUTPUT_SINK_H_

#include <string_view>

#include "text/field/fields.h"
#include "text/file/error_state.h"

namespace brevor {

/// The output's record: the longest line a run writes.
using OutputRecord = PaddedString<4000>;

/// How every line of the output ends: CR LF, as the listings' own platform ends them, or a
/// line feed alone, for importers that read the file as bytes on POSIX.
enum class LineEnd { kCrLf, kLf };

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  /// Creates the output `name` (byte for byte) or empties it, its lines to end with `end`,
  /// and holds it until Close; `error` as the create left it. An existing output that holds
  /// lines a run never writes is refused and kept (see FileOutput).
  virtual void Create(std::string_view name, LineEnd end, ErrorState& error) = 0;
  /// Adds one finished line, without its trailing blanks and its CR LF: it is in the output
  /// when the output is closed. False, with `error` set, when it cannot be kept.
  virtual bool Add(std::string_view line, ErrorState& error) = 0;
  /// Closes the output once every line added is in it. False, with `error` set (code 5), when
  /// the close failed: it may have lost lines.
  virtual bool Close(ErrorState& error) = 0;
};

}  // namespace brevor

#endif  // BREVOR_LISTING_OUTPUT_SINK_H_
