// Entry assembly against a literal transcription of its steps, on generated listings.
#include "listing/listing.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "condense/condense.h"
#include "os/memory_file_system.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// The straightforward form: every step on whole fields, as the steps are written.
bool ReferenceFlushEntry(EntryAssembly& entries) {
  const std::size_t line_length = static_cast<std::size_t>(entries.LineLength);
  ErrorState& error = entries.error;
  AssignPadded(entries.LINE, Sub(entries.LINE, 1, 33));
  while (entries.Queue.QueueCount(error) != 0) {
    entries.Queue.QueueGet(1, entries.DescText, error);
    if (error.failed()) break;
    entries.Queue.QueueDelete(error);
    if (error.failed()) break;
    AssignPadded(entries.DescText, Left(entries.DescText, -1));
    while (const std::size_t p = InString("  ", Clip(entries.DescText))) {
      AssignPadded(entries.DescText,
                   Concat(Sub(entries.DescText, 1, p),
                          Left(Sub(entries.DescText, static_cast<long>(p), 46), -1)));
    }
    AssignPadded(
        entries.LINE,
        Concat(Sub(entries.LINE, 1, 33),
               Left(Join(Clip(Sub(entries.LINE, 34, line_length)), " ", entries.DescText.view()),
                    -1)));
    if (Len(Clip(entries.LINE)) > line_length) {
      AssignPadded(entries.LINE, Sub(entries.LINE, 1, line_length));
      break;
    }
  }
  AddLine(entries.output, error);
  return !error.failed();
}

bool ReferenceConvertLine(EntryAssembly& entries, DescriptionField& Line, Console& console) {
  ErrorState& error = entries.error;
  if (InString(".", Sub(Line, 1, 12)) != 0) {
    if (entries.Queue.QueueCount(error) != 0 && !IsBlank(entries.LINE) &&
        !ReferenceFlushEntry(entries)) {
      return false;
    }
    AssignPadded(entries.LINE, Line);
    entries.Queue.QueueClear(error);
  }
  AssignPadded(Line, Sub(Line, 34, 50));
  if (IsBlank(Line)) return true;
  CondenseDescription(Line, console);
  if (IsBlank(Line)) return true;
  AssignPadded(entries.DescText, Line);
  entries.Queue.QueueAdd(entries.DescText, error);
  return !error.failed();
}

// One converter's objects: its output file is `name` of the shared file system.
struct Converter {
  Converter(MemoryFileSystem& files, const std::string& name) : entries(files, error) {
    entries.output.SetName(name);
    CreateFile(entries.output, error);
  }
  CapturedConsole console;
  ErrorState error;
  DescriptionField Line;
  EntryAssembly entries;
};

std::string RandomText(std::mt19937& random, std::size_t length) {
  static constexpr std::string_view kAlphabet = "ab  c.d-  x  THE the and AND of OF 1 2  ";
  std::string text;
  while (text.size() < length) {
    if (random() % 9 == 0) {
      text += std::string(random() % 6, ' ');
    } else {
      text.push_back(kAlphabet[random() % kAlphabet.size()]);
    }
  }
  return text.substr(0, length);
}

// The lines as a run that writes on another thread gets them: handed over one by one, and
// written there as they came.
class HandedOverLines final : public EntryWriter {
 public:
  explicit HandedOverLines(TextFile& output) : output_(output) {}
  bool Write(std::string_view line, ErrorState& error) override {
    AddLineText(output_, error, line);
    return !error.failed();
  }

 private:
  TextFile& output_;
};

// A finished entry line goes to the output file at once, or to an entry writer, which takes it
// without its trailing blanks: both must write the same file.
enum class WritePath { kOutputFile, kEntryWriter };

const char* PathName(WritePath path) {
  return path == WritePath::kOutputFile ? "output_file" : "entry_writer";
}
void PrintTo(WritePath path, std::ostream* os) {
  *os << PathName(path);
}

class ListingAssembly : public ::testing::TestWithParam<WritePath> {};

TEST_P(ListingAssembly, JoinsAndCutsExactlyAsTheStepsSay) {
  std::mt19937 random(33);
  const std::int32_t lengths[] = {60, 61, 79, 80, 120, 255, 1000, 4000};
  for (int listing = 0; listing < 1500; ++listing) {
    MemoryFileSystem files;
    auto fast = std::make_unique<Converter>(files, "fast.bbs");
    auto reference = std::make_unique<Converter>(files, "reference.bbs");
    ASSERT_FALSE(fast->error.failed() || reference->error.failed());
    HandedOverLines handed_over(fast->entries.output);
    if (GetParam() == WritePath::kEntryWriter) fast->entries.writer = &handed_over;
    // Every tenth listing is one long entry that fills the 4,000 columns of LINE.
    const bool long_entries = listing % 10 == 0;
    const std::int32_t line_length = long_entries ? 4000 : lengths[random() % std::size(lengths)];
    fast->entries.LineLength = reference->entries.LineLength = line_length;
    const int lines = 1 + static_cast<int>(random() % (long_entries ? 400 : 40));
    for (int i = 0; i < lines; ++i) {
      std::string line;
      if (random() % (long_entries ? 150 : 4) == 0) {
        line = RandomText(random, random() % 12) + ".ZIP" + RandomText(random, 20);
      } else {
        line = std::string(31, ' ') + (random() % 2 ? "| " : "  ");
      }
      line.resize(33, ' ');
      line += RandomText(random, random() % 90);
      for (Converter* run : {fast.get(), reference.get()}) AssignPadded(run->Line, line);
      if (IsBlank(fast->Line)) continue;
      ASSERT_TRUE(ConvertLine(fast->entries, fast->Line, fast->console));
      ASSERT_TRUE(ReferenceConvertLine(reference->entries, reference->Line, reference->console));
    }
    if (fast->entries.Queue.QueueCount(fast->error) != 0 && !IsBlank(fast->entries.LINE)) {
      ASSERT_TRUE(FinishListing(fast->entries));
      ASSERT_TRUE(ReferenceFlushEntry(reference->entries));
    }
    ASSERT_EQ(files.Contents("fast.bbs"), files.Contents("reference.bbs"))
        << "listing " << listing << ", line length " << line_length;
  }
}

INSTANTIATE_TEST_SUITE_P(WritePaths, ListingAssembly,
                         ::testing::Values(WritePath::kOutputFile, WritePath::kEntryWriter),
                         [](const auto& info) { return PathName(info.param); });

}  // namespace
}  // namespace brevor
