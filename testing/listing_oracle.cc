#include "testing/listing_oracle.h"

#include "condense/condense.h"
#include "testing/captured_console.h"
#include "text/console/console.h"
#include "text/field/fields.h"
#include "text/field/text_ops.h"

namespace brevor::testing {
namespace {

constexpr char kEndMark = '\x1a';
constexpr std::size_t kQueueLimit = 65535;

using Piece = PaddedString<46>;
using OutputRecord = PaddedString<4000>;

// The pending entry line with its queued pieces joined on, cut at the line length, as a line.
std::string FlushEntry(OutputRecord& line, const std::vector<Piece>& queue,
                       std::int32_t line_length) {
  const auto length = static_cast<std::size_t>(line_length);
  AssignPadded(line, Sub(line, 1, 33));
  for (Piece piece : queue) {
    AssignPadded(piece, Left(piece, -1));
    while (const std::size_t p = InString("  ", Clip(piece))) {
      AssignPadded(piece, Concat(Sub(piece, 1, p), Left(Sub(piece, static_cast<long>(p), 46), -1)));
    }
    AssignPadded(line, Concat(Sub(line, 1, 33),
                              Left(Join(Clip(Sub(line, 34, length)), " ", piece.view()), -1)));
    if (Len(Clip(line)) > length) {
      AssignPadded(line, Sub(line, 1, length));
      break;
    }
  }
  return Concat(Clip(line), "\r\n");
}

}  // namespace

std::vector<ModelLine> ReadLines(std::string_view file, std::size_t record_length) {
  std::vector<ModelLine> lines;
  const std::size_t size = file.size();
  std::size_t start = 0;
  while (start < size && file[start] != kEndMark) {
    std::string record(record_length, ' ');
    std::size_t stored = 0;
    std::size_t at = start;
    bool skip_rest = false;
    while (true) {
      if (stored == record_length) {
        skip_rest = true;
        break;
      }
      if (at < size && file[at] == '\n') {
        ++at;
        break;
      }
      if (at + 1 < size && file[at] == '\r' && file[at + 1] == '\n') {
        at += 2;
        break;
      }
      if (at < size && file[at] == '\t') {
        ++at;
        do {
          record[stored++] = ' ';
        } while (stored % 8 != 0 && stored < record_length);
        continue;
      }
      if (at < size && file[at] == kEndMark) {
        skip_rest = true;  // left for the skip below to consume
        break;
      }
      if (at >= size) break;
      record[stored++] = file[at++];
    }
    if (skip_rest) {
      // Up to and with the first LF (alone or after a CR) or Ctrl-Z, or to the end of the file.
      bool ended = false;
      while (at < size && !ended) {
        ended = file[at] == kEndMark || file[at] == '\n';
        ++at;
      }
    }
    lines.push_back({std::move(record), static_cast<std::int64_t>(at - start)});
    start = at;
  }
  return lines;
}

ModelRun ConvertListing(std::string_view file, std::int32_t line_length) {
  std::vector<std::string> records;
  for (ModelLine& read : ReadLines(file, 255)) records.push_back(std::move(read.record));
  return AssembleEntries(records, line_length);
}

ModelRun AssembleEntries(const std::vector<std::string>& records, std::int32_t line_length) {
  CapturedConsole warnings;  // what the rewrite procedures type never reaches the listing
  ModelRun run;
  OutputRecord line;
  std::vector<Piece> queue;
  for (const std::string& record : records) {
    if (IsBlank(record)) continue;
    if (InString(".", Sub(record, 1, 12)) != 0) {
      if (!queue.empty() && !IsBlank(line)) run.output += FlushEntry(line, queue, line_length);
      AssignPadded(line, record);
      queue.clear();
    }
    DescriptionField desc;
    AssignPadded(desc, Sub(record, 34, 50));
    if (IsBlank(desc)) continue;
    // The fast engine: the reference procedures check it on their own, and are too slow for
    // whole listings.
    CondenseDescription(desc, warnings);
    if (IsBlank(desc)) continue;
    if (queue.size() == kQueueLimit) {
      run.status = 1;
      return run;
    }
    Piece piece;
    AssignPadded(piece, desc);
    queue.push_back(piece);
  }
  if (!queue.empty() && !IsBlank(line)) run.output += FlushEntry(line, queue, line_length);
  return run;
}

}  // namespace brevor::testing
