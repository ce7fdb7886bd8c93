// Entry assembly against the listing oracle, a literal transcription of its steps, on
// generated listings.
#include "listing/listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "listing/file_output.h"
#include "testing/captured_console.h"
#include "testing/listing_oracle.h"
#include "testing/memory_file_system.h"
#include "testing/support/field.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// One converter's objects: its output file is `name` of the shared file system.
struct Converter {
  Converter(MemoryFileSystem& files, const std::string& name)
      : output(files), entries(output, error) {
    output.Create(name, LineEnd::kCrLf, error);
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

// An entry is counted as cut when the line length took some of its joined text: a character
// past LineLength, a blank in its last column followed by text, or what the 4,000 columns of
// LINE could not hold. An entry that just fits is not.
TEST(ListingAssembly, CountsTheEntriesTheLineLengthCuts) {
  const std::string name = "CUT.ZIP             1  01-02-95  ";  // 33 columns with the blanks
  const auto entry = [&](std::string_view description) {
    return std::vector<std::string>{name + std::string(description)};
  };
  // 86 pieces of 45 characters and one of 11, a blank between two: exactly 4,000 columns.
  std::vector<std::string> fills_4000 = entry(std::string(45, 'Z'));
  for (int i = 1; i < 86; ++i) fills_4000.push_back(std::string(33, ' ') + std::string(45, 'Z'));
  std::vector<std::string> past_4000 = fills_4000;
  fills_4000.push_back(std::string(33, ' ') + std::string(11, 'Y'));
  past_4000.push_back(std::string(33, ' ') + std::string(12, 'Y'));
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::int32_t line_length;
    std::size_t written_length;
    bool cut;
  } cases[] = {
      {"just fits", entry(std::string(27, 'Q')), 60, 60, false},
      {"one character more", entry(std::string(28, 'Q')), 60, 60, true},
      {"a blank in the last column", entry(std::string(26, 'Q') + " Q"), 60, 59, true},
      {"the default length", entry(std::string(40, 'Q')), 255, 73, false},
      {"4,000 columns", fills_4000, 4000, 4000, false},
      {"a character past 4,000 columns", past_4000, 4000, 4000, true},
      {"a line length of 255 over 4,000 columns", past_4000, 255, 255, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    auto converter = std::make_unique<Converter>(files, "out.bbs");
    converter->entries.LineLength = c.line_length;
    for (const std::string& line : c.lines) {
      AssignPadded(converter->Line, line);
      ASSERT_TRUE(ConvertLine(converter->entries, converter->Line, converter->console));
    }
    ASSERT_TRUE(FinishListing(converter->entries));
    const std::string written = files.Contents("out.bbs");
    EXPECT_EQ(written.size(), c.written_length + 2);
    EXPECT_EQ(converter->entries.entries_written, 1u);
    EXPECT_EQ(converter->entries.entries_cut, c.cut ? 1u : 0u);
  }
}

// With empty entries kept, the output is the one without them but for one line more for each entry
// whose description was empty or shortened to nothing: its first 33 columns without trailing
// blanks, where the entry stands in the listing. On generated listings, against the oracle's
// output of the same listing without them.
TEST(ListingAssembly, KeepsEmptyEntriesAsTheirFirst33ColumnsAndNothingElse) {
  std::mt19937 random(7);
  // Descriptions that the rules shorten to nothing, and ones that keep a word.
  const std::string_view empty[] = {"", "   ", "the", "| the a", "~~~"};
  const std::string_view kept[] = {"Sorts files", "| and it is supported", "KEEPS"};
  for (int listing = 0; listing < 300; ++listing) {
    std::vector<std::string> records = {"A LISTING HEADER", ""};
    std::string expected;
    std::uint64_t empties = 0;
    std::vector<bool> entry_is_empty;
    const int count = 1 + static_cast<int>(random() % 20);
    for (int e = 0; e < count; ++e) {
      char head[40];
      // Some names, sizes and dates end before column 33, so clipping them matters.
      std::snprintf(head, sizeof head, "F%03d.ZIP %*d  01-02-95", e, 8, 1000 + e);
      std::string line = head;
      if (random() % 3 == 0) line.resize(20);
      line.resize(33, ' ');
      const bool is_empty = random() % 3 == 0;
      const int continuations = static_cast<int>(random() % 3);
      line += is_empty ? empty[random() % std::size(empty)] : kept[random() % std::size(kept)];
      records.push_back(line);
      for (int k = 0; k < continuations; ++k) {
        records.push_back(std::string(31, ' ') + "| " +
                          std::string(is_empty ? empty[random() % std::size(empty)] : "more"));
        if (random() % 4 == 0) records.emplace_back("");
      }
      entry_is_empty.push_back(is_empty);
      empties += is_empty ? 1 : 0;
    }
    std::vector<std::string> padded;
    for (const std::string& record : records) padded.push_back(testing::Padded(record));
    const testing::ModelRun plain = testing::AssembleEntries(padded, 80);
    ASSERT_EQ(plain.status, 0);

    // The lines without them in order, with a kept line for each empty entry in its place.
    std::size_t from = 0;
    std::size_t entry = 0;
    for (const std::string& record : records) {
      if (record.find('.') >= 12 || record.empty()) continue;
      if (entry_is_empty[entry++]) {
        expected += std::string(Clip(record.substr(0, 33))) + "\r\n";
      } else {
        const std::size_t end = plain.output.find("\r\n", from) + 2;
        expected += plain.output.substr(from, end - from);
        from = end;
      }
    }
    ASSERT_EQ(from, plain.output.size()) << "listing " << listing;

    for (const bool keep : {false, true}) {
      MemoryFileSystem files;
      auto converter = std::make_unique<Converter>(files, "out.bbs");
      converter->entries.LineLength = 80;
      converter->entries.keep_empty = keep;
      for (const std::string& record : records) {
        AssignPadded(converter->Line, record);
        if (IsBlank(converter->Line)) continue;
        ASSERT_TRUE(ConvertLine(converter->entries, converter->Line, converter->console));
      }
      ASSERT_TRUE(FinishListing(converter->entries));
      EXPECT_EQ(files.Contents("out.bbs"), keep ? expected : plain.output)
          << "listing " << listing << (keep ? ", empty entries kept" : "");
      const EntryAssembly& entries = converter->entries;
      EXPECT_EQ(entries.entries_written, static_cast<std::uint64_t>(count) - (keep ? 0 : empties));
      EXPECT_EQ(entries.entries_left_out, keep ? 0 : empties);
      EXPECT_EQ(entries.entries_kept_empty, keep ? empties : 0);
    }
  }
}

}  // namespace
}  // namespace brevor
