// Entry assembly against a literal transcription of its steps, on generated listings.
#include "listing/listing.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "condense/condense.h"
#include "support/process.h"
#include "text/text_ops.h"

namespace brevor {
namespace {

// The straightforward form: every step on whole fields, as the steps are written.
bool ReferenceFlushEntry(RunState& run) {
  const std::size_t line_length = static_cast<std::size_t>(run.LineLength);
  AssignPadded(run.LINE, Sub(run.LINE, 1, 33));
  while (run.Queue.QueueCount(run.error) != 0) {
    run.Queue.QueueGet(1, run.DescText, run.error);
    if (run.error.failed()) break;
    run.Queue.QueueDelete(run.error);
    if (run.error.failed()) break;
    AssignPadded(run.DescText, Left(run.DescText, -1));
    while (const std::size_t p = InString("  ", Clip(run.DescText))) {
      AssignPadded(run.DescText, Concat(Sub(run.DescText, 1, p),
                                        Left(Sub(run.DescText, static_cast<long>(p), 46), -1)));
    }
    AssignPadded(
        run.LINE,
        Concat(Sub(run.LINE, 1, 33),
               Left(Join(Clip(Sub(run.LINE, 34, line_length)), " ", run.DescText.view()), -1)));
    if (Len(Clip(run.LINE)) > line_length) {
      AssignPadded(run.LINE, Sub(run.LINE, 1, line_length));
      break;
    }
  }
  AddLine(run.output, run.error);
  return !run.error.failed();
}

bool ReferenceConvertLine(RunState& run) {
  if (InString(".", Sub(run.Line, 1, 12)) != 0) {
    if (run.Queue.QueueCount(run.error) != 0 && !IsBlank(run.LINE) && !ReferenceFlushEntry(run)) {
      return false;
    }
    AssignPadded(run.LINE, run.Line);
    run.Queue.QueueClear(run.error);
  }
  AssignPadded(run.Line, Sub(run.Line, 34, 50));
  if (IsBlank(run.Line)) return true;
  CondenseDescription(run.Line, run.console);
  if (IsBlank(run.Line)) return true;
  AssignPadded(run.DescText, run.Line);
  run.Queue.QueueAdd(run.DescText, run.error);
  return !run.error.failed();
}

struct Converter {
  CapturedConsole console;
  std::unique_ptr<RunState> state = std::make_unique<RunState>(console);
};

void OpenOutput(RunState& run, const std::string& path) {
  run.output.SetName(path);
  CreateFile(run.output, run.error);
  OpenFile(run.output, 0x22, run.error);
  ASSERT_FALSE(run.error.failed());
}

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

TEST(ListingAssembly, JoinsAndCutsExactlyAsTheStepsSay) {
  std::mt19937 random(33);
  testing::TempDir dir;
  const std::int32_t lengths[] = {60, 61, 79, 80, 120, 255, 1000, 4000};
  for (int listing = 0; listing < 1500; ++listing) {
    Converter fast, reference;
    OpenOutput(*fast.state, dir.File("fast.bbs"));
    OpenOutput(*reference.state, dir.File("reference.bbs"));
    // Every tenth listing is one long entry that fills the 4,000 columns of LINE.
    const bool long_entries = listing % 10 == 0;
    const std::int32_t line_length = long_entries ? 4000 : lengths[random() % std::size(lengths)];
    fast.state->LineLength = reference.state->LineLength = line_length;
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
      for (Converter* run : {&fast, &reference}) AssignPadded(run->state->Line, line);
      if (IsBlank(fast.state->Line)) continue;
      ASSERT_TRUE(ConvertLine(*fast.state));
      ASSERT_TRUE(ReferenceConvertLine(*reference.state));
    }
    if (fast.state->Queue.QueueCount(fast.state->error) != 0 && !IsBlank(fast.state->LINE)) {
      ASSERT_TRUE(FinishListing(*fast.state));
      ASSERT_TRUE(ReferenceFlushEntry(*reference.state));
    }
    ASSERT_EQ(testing::ReadFileBytes(dir.File("fast.bbs")),
              testing::ReadFileBytes(dir.File("reference.bbs")))
        << "listing " << listing << ", line length " << line_length;
  }
}

}  // namespace
}  // namespace brevor
