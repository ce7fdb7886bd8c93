#include "run/check.h"

#include <cstdint>
#include <memory>
#include <string>

#include "listing/line_shape.h"
#include "listing/listing.h"
#include "listing/output_sink.h"
#include "os/platform.h"
#include "run/conversion_run.h"
#include "run/failure_text.h"
#include "run/run_state.h"
#include "run/start_run.h"
#include "text/field/text_ops.h"
#include "text/file/text_file.h"

namespace brevor {
namespace {

// How much of a line a finding shows.
constexpr std::size_t kShown = 60;
// Findings are typed in stretches of about this many bytes.
constexpr std::size_t kTypedAtOnce = 16 * 1024;
// The findings of an entry's continuation lines wait for what becomes of the entry, so that
// every line's findings come in the order of the lines; beyond this many bytes of them they are
// typed, and the entry's own come after.
constexpr std::size_t kHeldAtMost = 1024 * 1024;

// Where a check's lines go: nowhere, but counted by the converter as written, and the last one
// kept, for what an importer would make of it.
class NoOutput final : public OutputSink {
 public:
  void Create(std::string_view /*name*/, LineEnd /*end*/, ErrorState& /*error*/) override {}
  bool Add(std::string_view line, ErrorState& /*error*/) override {
    last_.assign(line);
    return true;
  }
  bool Close(ErrorState& /*error*/) override { return true; }
  const std::string& last() const { return last_; }

 private:
  std::string last_;
};

constexpr unsigned Bit(Finding kind) {
  return 1u << static_cast<unsigned>(kind);
}

// The first characters of a record as a finding shows them: without trailing blanks, and with
// a question mark for each byte a terminal or grep could take for something else than a
// printable character.
std::string Shown(std::string_view record) {
  std::string shown(Clip(record.substr(0, kShown)));
  for (char& c : shown) {
    if (c < ' ' || c > '~') c = '?';
  }
  return shown;
}

class Check {
 public:
  Check(RunState& run, const NoOutput& output) : run_(run), output_(output) {}

  // The listing through the reader and the converter, line by line, and the summary; returns
  // the exit status.
  int Run() {
    RunState& run = run_;
    run.input.SetName(run.input_path);
    OpenFile(run.input, run.error);
    if (run.error.failed()) return Fail();
    run.entries.Queue.QueueClear(run.error);
    SetToStart(run.input, run.error);
    while (true) {
      NextLine(run.input, run.error);
      if (run.error.LastErrorCode == kRecordNotAvailable) break;  // the end of the input
      if (run.error.failed()) return Fail();
      if (!TakeLine()) return Fail();
    }
    const EntryCounts before = Counts();
    if (!FinishListing(run.entries)) return Fail();
    TellEntryEnded(before);
    // A Ctrl-Z at a line's start ends the listing: what follows it is never read.
    if (const std::int64_t unread = BytesAfterEndMark(run.input); unread > 0) {
      const std::uint64_t line = line_ + (line_ended_at_mark_ ? 0 : 1);
      Tell(Finding::kAfterEndMark, line,
           Join(std::to_string(unread), unread == 1 ? " byte" : " bytes", " not read"));
    }
    CloseFile(run.input, run.error);
    typed_.append(held_);
    typed_.append(Join(Summary(), kHelpLineEnd));
    TypeText(run.console, typed_);
    typed_.clear();
    return found_ == 0 ? kExitSuccess : kExitFailure;
  }

 private:
  struct EntryCounts {
    std::uint64_t left_out = 0;
    std::uint64_t cut = 0;
    std::uint64_t written = 0;
  };

  EntryCounts Counts() const {
    return {run_.entries.entries_left_out, run_.entries.entries_cut, run_.entries.entries_written};
  }

  // The line just read: its reading, its layout, and then what the converter makes of it.
  bool TakeLine() {
    RunState& run = run_;
    ++run.lines_read;
    // A line that a Ctrl-Z ended goes on in the next one, as an editor shows the file.
    if (!line_ended_at_mark_) ++line_;
    const unsigned marks = LineMarks(run.input);
    const bool blank = IsBlank(run.Line);
    unsigned found = 0;
    if ((marks & TextFile::kLongLine) != 0) found |= Bit(Finding::kLongLine);
    if ((marks & TextFile::kLoneCr) != 0) found |= Bit(Finding::kLoneCr);
    if (line_ended_at_mark_ && !blank) found |= Bit(Finding::kAfterEndMark);
    line_ended_at_mark_ = (marks & TextFile::kEndedAtMark) != 0;

    EntryAssembly& entries = run.entries;
    const bool entry = !blank && IsEntryLine(run.Line);
    bool joins_or_drops = false;  // text before the continuation column: which, the piece tells
    if (!blank) {
      if (entry) {
        if (LooksLikeHeader(run.Line)) found |= Bit(Finding::kHeaderAsEntry);
      } else if (!entries.entry_seen) {
        found |= Bit(Finding::kBeforeFirstEntry);
      } else if (HasTextBeforeContinuation(run.Line)) {
        if (LooksLikeEntryWithoutPeriod(run.Line)) {
          found |= Bit(Finding::kEntryWithoutPeriod);
        } else {
          joins_or_drops = true;
        }
      }
      if ((entry || entries.entry_seen) && HasTextPastDescription(run.Line)) {
        found |= Bit(Finding::kPastColumn83);
      }
    }
    // The converter rewrites the line: what a finding shows is taken before.
    std::string text;
    if (found != 0 || entry || joins_or_drops) text = Shown(run.Line);
    const std::string name = entry ? std::string(Clip(run.Line.view().substr(0, 12))) : "";

    if (!blank) {
      const EntryCounts before = Counts();
      const std::size_t pieces = entries.Queue.QueueCount(run.error);
      if (!ConvertLine(entries, run.Line, run.console)) return false;
      if (entry) {
        TellEntryEnded(before);
        // From here this entry is pending: its own findings come before its continuation
        // lines' and what becomes of it.
        entry_line_ = line_;
        entry_text_ = text;
        entry_name_ = name;
      }
      if (joins_or_drops) {
        const bool joined = entries.Queue.QueueCount(run.error) > pieces;
        found |= Bit(joined ? Finding::kHeaderJoined : Finding::kTextDropped);
      }
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(Finding::kCount); ++k) {
      if ((found & (1u << k)) != 0) Tell(static_cast<Finding>(k), line_, text);
    }
    return true;
  }

  // The pending entry was ended (by an entry line, or the end of the listing): whether it was
  // left out or cut, from the converter's own counts, before its continuation lines' findings.
  void TellEntryEnded(const EntryCounts& before) {
    const EntryCounts after = Counts();
    if (after.left_out != before.left_out) Tell(Finding::kLeftOut, entry_line_, entry_text_);
    if (after.cut != before.cut && run_.line_length_given) {
      Tell(Finding::kCut, entry_line_, entry_text_);
    }
    if (const Importer* importer = run_.importer;
        importer != nullptr && after.written != before.written) {
      // What the importer would make of the line written: cut where it keeps less of the
      // description, or reads less of the line, than the line holds; refused by its name.
      const std::string& line = output_.last();
      const std::size_t kept = run_.entries.kept_columns;
      const std::size_t description = line.size() > kept ? line.size() - kept : 0;
      if ((importer->description_limit != 0 && description > importer->description_limit) ||
          (importer->line_limit != 0 && line.size() > importer->line_limit)) {
        Tell(Finding::kImporterCuts, entry_line_, entry_text_);
      }
      if (RefusesName(*importer, entry_name_))
        Tell(Finding::kNameRefused, entry_line_, entry_text_);
    }
    typed_.append(held_);
    held_.clear();
    TypeWhenMany();
  }

  void Tell(Finding kind, std::uint64_t line, std::string_view text) {
    ++counts_[static_cast<std::size_t>(kind)];
    ++found_;
    const bool held = run_.entries.entry_seen && line > entry_line_;
    (held ? held_ : typed_)
        .append(Join(run_.input_path, ":", std::to_string(line), ": ",
                     kFindingNames[static_cast<std::size_t>(kind)], ": ", text, kHelpLineEnd));
    if (held_.size() > kHeldAtMost) {
      typed_.append(held_);
      held_.clear();
    }
    TypeWhenMany();
  }

  void TypeWhenMany() {
    if (typed_.size() < kTypedAtOnce) return;
    TypeText(run_.console, typed_);
    typed_.clear();
  }

  // "INPUT: N findings in L lines: C KIND, ...; W entries written, ..." with only the kinds
  // found.
  std::string Summary() const {
    const EntryAssembly& entries = run_.entries;
    std::string summary =
        Join(run_.input_path, ": ", std::to_string(found_), found_ == 1 ? " finding" : " findings",
             " in ", std::to_string(line_), line_ == 1 ? " line" : " lines");
    const char* separator = ": ";
    for (std::size_t k = 0; k < counts_.size(); ++k) {
      if (counts_[k] == 0) continue;
      summary.append(Join(separator, std::to_string(counts_[k]), " ", kFindingNames[k]));
      separator = ", ";
    }
    const std::uint64_t written = entries.entries_written;
    summary.append(
        Join("; ", std::to_string(written), written == 1 ? " entry" : " entries", " written, "));
    if (entries.keep_empty) {
      summary.append(
          Join(std::to_string(entries.entries_kept_empty), " of them without a description"));
    } else {
      summary.append(Join(std::to_string(entries.entries_left_out), " more with --keep-empty"));
    }
    return summary;
  }

  // The check cannot go on: what was found so far, then why, on standard output and once
  // more on standard error.
  int Fail() {
    RunState& run = run_;
    TypeText(run.console, typed_ + held_);
    typed_.clear();
    held_.clear();
    const std::string reason = Join(run.input_path, ": ", Reason(run.error, run.lines_read));
    TypeText(run.console, Join("brevor: ", reason, kHelpLineEnd));
    run.console.ReportFailure(reason);
    if (run.input.is_open()) CloseFile(run.input, run.error);
    return kExitFailure;
  }

  RunState& run_;
  const NoOutput& output_;
  std::string typed_;  // findings not yet typed
  std::string held_;   // those of the pending entry's continuation lines, not yet in typed_
  std::array<std::uint64_t, static_cast<std::size_t>(Finding::kCount)> counts_{};
  std::uint64_t found_ = 0;
  std::uint64_t line_ = 0;  // the line as an editor counts it
  bool line_ended_at_mark_ = false;
  std::uint64_t entry_line_ = 0;  // the pending entry's line, and what its finding shows
  std::string entry_text_;
  std::string entry_name_;  // its name, columns 1 to 12 without trailing blanks
};

}  // namespace

int RunCheck(const CommandLine& command_line, Console& console, FileSystem& files) {
  // The records are large; keep them off the stack.
  struct CheckState {
    CheckState(Console& console, FileSystem& files) : run(console, files, output) {}
    NoOutput output;
    RunState run;
  };
  auto state = std::make_unique<CheckState>(console, files);
  RunState& run = state->run;
  if (const int status = StatusAtStart(StartRun(run, command_line)); status != kGoesOn) {
    return status;
  }
  if (run.streams_into_files != 0) {
    // Standard error writes into the listing: it is not opened, and standard output says why.
    TypeText(run.console,
             Join("brevor: ", run.input_path, ": standard error is this file", kHelpLineEnd));
    return kExitFailure;
  }
  return Check(run, state->output).Run();
}

}  // namespace brevor
