// The reader of line files on arbitrary file bytes: every record and every byte count it gives
// are what the reading rules give, also when the file grows after it was opened, and the reads
// end where the rules end them.
//
// Input: one byte of settings, then the file. Bits 0 to 5 of the settings choose the record
// length (below 32: the listing's 255; otherwise 1 to 32, so that long lines come cheaply);
// bit 7 keeps the second half of the file back until the file is open, to be appended then.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/require.h"
#include "testing/listing_oracle.h"
#include "testing/memory_file_system.h"
#include "text/field/text_ops.h"
#include "text/file/error_state.h"
#include "text/file/text_file.h"

namespace brevor::fuzz {
namespace {

using testing::ModelLine;
using testing::ReadLines;

std::size_t RecordLength(std::uint8_t settings) {
  const std::size_t choice = settings & 0x3F;
  return choice < 32 ? 255 : choice - 31;
}

void ReadTheFile(std::uint8_t settings, std::string_view bytes) {
  const std::size_t record_length = RecordLength(settings);
  const bool grows = (settings & 0x80) != 0;
  const std::string_view at_opening = grows ? bytes.substr(0, bytes.size() / 2) : bytes;
  MemoryFileSystem fs;
  fs.SetFile("listing", at_opening);

  ErrorState error;
  std::string record(record_length, '?');
  TextFile file(fs, record.data(), record_length, /*creatable=*/false);
  file.SetName("listing");
  OpenFile(file, error);
  Require(!error.failed(), "the file opens");
  Require(FileBytes(file, error) == static_cast<std::int64_t>(at_opening.size()),
          "FileBytes before the first read is the size");
  if (grows) fs.Append("listing", bytes.substr(at_opening.size()));

  const std::vector<ModelLine> expected = ReadLines(at_opening, record_length);
  SetToStart(file, error);
  for (const ModelLine& line : expected) {
    NextLine(file, error);
    Require(!error.failed(), "every line the rules give is read");
    Require(record == line.record, "the record holds the line as the rules give it");
    Require(FileBytes(file, error) == line.bytes, "FileBytes is what the read consumed");
  }
  NextLine(file, error);
  Require(error.LastErrorCode == kRecordNotAvailable, "the reads end where the rules end them");
  Require(Clip(error.LastErrorText.view()) == "Record Not Available", "the end has its text");

  // Back to the start: the first line reads again as it did.
  SetToStart(file, error);
  NextLine(file, error);
  if (expected.empty()) {
    Require(error.LastErrorCode == kRecordNotAvailable, "an empty listing stays empty");
  } else {
    Require(!error.failed() && record == expected.front().record, "SetToStart rereads");
  }
  CloseFile(file, error);
  Require(!error.failed(), "the file closes");
}

}  // namespace
}  // namespace brevor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  brevor::fuzz::ReadTheFile(data[0], bytes);
  return 0;
}
