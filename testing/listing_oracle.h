// The reading of lines and the assembly of entries written out step by step as their rules
// read, with none of the program's shortcuts: the oracle the tests and the fuzz targets hold
// the program's reader and converter to. (Descriptions are condensed by the program's own rule
// engine, which the reference procedures check on their own.)
#ifndef BREVOR_TESTING_LISTING_ORACLE_H_
#define BREVOR_TESTING_LISTING_ORACLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevor::testing {

struct ModelLine {
  std::string record;  // the whole record, filled with blanks
  std::int64_t bytes;  // what the read consumed
  bool operator==(const ModelLine&) const = default;
};

/// Every line that NextLine reads from a file holding `file`, into a record of
/// `record_length` characters, up to the first read that fails.
std::vector<ModelLine> ReadLines(std::string_view file, std::size_t record_length);

struct ModelRun {
  std::string output;  // the bytes of the FILES.BBS listing
  int status = 0;      // 1 when an entry had more pieces than the queue holds
};

/// What a run writes for this input and line length.
ModelRun ConvertListing(std::string_view file, std::int32_t line_length);

/// What entry assembly writes of these records (each as NextLine leaves it: 255 characters,
/// filled with blanks), blank ones included, at the end of the input.
ModelRun AssembleEntries(const std::vector<std::string>& records, std::int32_t line_length);

}  // namespace brevor::testing

#endif  // BREVOR_TESTING_LISTING_ORACLE_H_
