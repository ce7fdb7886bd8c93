// Entry assembly against the listing oracle, a literal transcription of its steps, on
// generated listings.
#include "listing/listing.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "listing/file_output.h"
#include "testing/captured_console.h"
#include "testing/listing_oracle.h"
#include "testing/memory_file_system.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// One converter's objects: its output file is `name` of the shared file system.
struct Converter {
  Converter(MemoryFileSystem& files, const std::string& name)
      : output(files), entries(output, error) {
    output.Create(name, error);
  }
  CapturedConsole console;
  ErrorState error;
  DescriptionField Line;
  FileOutput output;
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

TEST(ListingAssembly, JoinsAndCutsExactlyAsTheStepsSay) {
  std::mt19937 random(33);
  const std::int32_t lengths[] = {60, 61, 79, 80, 120, 255, 1000, 4000};
  for (int listing = 0; listing < 1500; ++listing) {
    MemoryFileSystem files;
    auto fast = std::make_unique<Converter>(files, "fast.bbs");
    ASSERT_FALSE(fast->error.failed());
    // Every tenth listing is one long entry that fills the 4,000 columns of LINE.
    const bool long_entries = listing % 10 == 0;
    const std::int32_t line_length = long_entries ? 4000 : lengths[random() % std::size(lengths)];
    fast->entries.LineLength = line_length;
    std::vector<std::string> records;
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
      AssignPadded(fast->Line, line);
      records.emplace_back(fast->Line.view());
      if (IsBlank(fast->Line)) continue;
      ASSERT_TRUE(ConvertLine(fast->entries, fast->Line, fast->console));
    }
    ASSERT_TRUE(FinishListing(fast->entries));
    const testing::ModelRun expected = testing::AssembleEntries(records, line_length);
    ASSERT_EQ(expected.status, 0);
    ASSERT_EQ(files.Contents("fast.bbs"), expected.output)
        << "listing " << listing << ", line length " << line_length;
  }
}

}  // namespace
}  // namespace brevor
