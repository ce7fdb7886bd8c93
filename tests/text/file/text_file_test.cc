// The reading and writing rules of text files, on files in memory: line ends, tabs, end marks
// and long lines; what is written and when; names and the open state; and the error state a
// failing disk leaves. What the real disk adds is tested with the system's file system.
#include "text/file/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "testing/support/field.h"
#include "text/field/fields.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

constexpr std::size_t kInputRecord = 255;
constexpr std::size_t kOutputRecord = 4000;

using testing::Padded;

class TextFileTest : public ::testing::Test {
 protected:
  // Names are the file system's own: nothing is relative to anything.
  static std::string Path(std::string_view name) { return std::string(name); }
  void Write(std::string_view name, std::string_view bytes) { fs_.SetFile(name, bytes); }
  std::string Read(std::string_view name) const { return fs_.Contents(name); }

  // Opens `name` in `file` the way the run does; true on success.
  bool Open(TextFile& file, std::string_view name) {
    file.SetName(Path(name));
    OpenFile(file, error_);
    return error_.LastErrorCode == 0;
  }

  struct Line {
    std::string record;
    std::int64_t bytes;
    bool operator==(const Line&) const = default;
    friend void PrintTo(const Line& line, std::ostream* os) {
      *os << ::testing::PrintToString(std::string(Clip(line.record)).substr(0, 40)) << " ("
          << line.bytes << " bytes)";
    }
  };

  // Reads the file as the run reads its input, up to the failing NextLine, whose code is left
  // in error_. The records are the whole 255 bytes; `Line::record` of the expectations is
  // padded by the caller.
  std::vector<Line> ReadAll(std::string_view name, std::int64_t* size_at_open = nullptr) {
    std::vector<Line> lines;
    PaddedString<kInputRecord> record;
    TextFile input(fs_, record.data(), kInputRecord, false);
    if (!Open(input, name)) return lines;
    const std::int64_t size = FileBytes(input, error_);
    if (size_at_open != nullptr) *size_at_open = size;
    SetToStart(input, error_);
    while (true) {
      NextLine(input, error_);
      if (error_.LastErrorCode != 0) break;
      lines.push_back({std::string(record.view()), FileBytes(input, error_)});
      // Every read consumes a byte, and no file here has 100,000 lines: more is a loop.
      if (static_cast<std::int64_t>(lines.size()) > std::min<std::int64_t>(size, 100'000)) {
        ADD_FAILURE() << "reads do not advance";
        break;
      }
    }
    return lines;
  }

  MemoryFileSystem fs_;
  ErrorState error_;
};

// ---- Reading -------------------------------------------------------------------------------

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<std::pair<std::string, std::int64_t>> lines;  // record text, FileBytes
};

const std::string k255(255, 'x');

const std::vector<ReadCase>& ReadCases() {
  static const std::vector<ReadCase> cases = {
      {"empty file", "", {}},
      {"empty lines", "\r\n\r\n", {{"", 2}, {"", 2}}},
      {"last line without line end", "A\r\nB", {{"A", 3}, {"B", 1}}},
      {"lone CR at the end", "A\r", {{"A\r", 2}}},
      {"end mark after the last line", "A\r\nB\r\n\x1a", {{"A", 3}, {"B", 3}}},
      {"end mark at a line start stops reading",
       "A\r\n\x1a"
       "B\r\nC\r\n",
       {{"A", 3}}},
      {"end mark first",
       "\x1a"
       "A\r\n",
       {}},
      {"end mark inside a line is consumed, the rest is a line",
       "AB\x1a"
       "CD\r\nE\r\n",
       {{"AB", 3}, {"CD", 4}, {"E", 3}}},
      // Lines are scanned eight bytes at a time: a mark inside such a word, not in the rest.
      {"end mark inside a line after eight characters",
       "ABCDEFGH\x1a"
       "IJKLMNO\r\nP",
       {{"ABCDEFGH", 9}, {"IJKLMNO", 9}, {"P", 1}}},
      {"end mark before the line end", "AB\x1a\r\nC", {{"AB", 3}, {"", 2}, {"C", 1}}},
      {"end mark ends the file inside a line", "AB\x1a", {{"AB", 3}}},
      {"two end marks inside a line",
       "AB\x1a\x1a"
       "C\r\n",
       {{"AB", 3}}},
      {"300 characters", std::string(300, 'x') + "\r\nB\r\n", {{k255, 302}, {"B", 3}}},
      {"exactly 255 characters", k255 + "\r\nB", {{k255, 257}, {"B", 1}}},
      {"255 characters at the end of the file", k255, {{k255, 255}}},
      // The end of the file ends a long line as it ends a short one.
      {"long line ends without a line end", std::string(256, 'x'), {{k255, 256}}},
      {"long last line without a line end",
       "A\r\n" + std::string(300, 'x'),
       {{"A", 3}, {k255, 300}}},
      {"long last line, then an end mark", std::string(300, 'x') + "\x1a", {{k255, 301}}},
      {"255 characters, then an end mark", k255 + "\x1a", {{k255, 256}}},
      {"long line ended by an end mark",
       std::string(300, 'x') + "\x1a"
                               "B\r\n",
       {{k255, 301}, {"B", 3}}},
      {"full record, CR, end mark",
       k255 + "\r\x1a"
              "B",
       {{k255, 257}, {"B", 1}}},
      {"skipped rest ends in CR CR LF", std::string(300, 'x') + "\r\r\nB", {{k255, 303}, {"B", 1}}},
      {"skipped rest ends at a lone LF",
       std::string(260, 'x') + "\nyy\r\nB",
       {{k255, 261}, {"yy", 4}, {"B", 1}}},
      {"exactly 255 characters and an LF", k255 + "\nB", {{k255, 256}, {"B", 1}}},
      {"CR CR LF keeps one CR", "AB\r\r\nC\r\n", {{"AB\r", 5}, {"C", 3}}},
      // An LF alone ends a line like CR LF; a CR before anything else is text.
      {"lone CR is text, lone LF ends the line", "A\rB\nC\r\n", {{"A\rB", 4}, {"C", 3}}},
      {"LF-only lines", "A\nB\n", {{"A", 2}, {"B", 2}}},
      {"empty LF-only lines", "\n\nA", {{"", 1}, {"", 1}, {"A", 1}}},
      {"both line ends mixed",
       "A\r\nB\nC\r\nD\n\r\n",
       {{"A", 3}, {"B", 2}, {"C", 3}, {"D", 2}, {"", 2}}},
      {"LF then CR", "A\n\rB\r\n", {{"A", 2}, {"\rB", 4}}},
      {"NUL and bytes above 127",
       std::string("\0\xff\x80 A\r\n", 7),
       {{std::string("\0\xff\x80 A", 5), 7}}},
      {"TAB goes to column 9", "A\tB\r\n", {{"A       B", 5}}},
      {"TAB in column 9 gives 8 blanks", "12345678\tB", {{"12345678        B", 10}}},
      {"TAB first", "\tX", {{"        X", 2}}},
      {"TAB stops at a full record",
       std::string(250, 'x') + "\tZ\r\n",
       {{std::string(250, 'x') + "     ", 254}}},
      {"TAB with one column left",
       std::string(254, 'x') + "\t\tZ\r\nB",
       {{std::string(254, 'x') + " ", 259}, {"B", 1}}},
  };
  return cases;
}

TEST_F(TextFileTest, ReadsLinesAsListed) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    Write("in", c.bytes);
    std::int64_t size = -1;
    const std::vector<Line> lines = ReadAll("in", &size);
    std::vector<Line> expected;
    for (const auto& [text, bytes] : c.lines) expected.push_back({Padded(text), bytes});
    EXPECT_EQ(size, static_cast<std::int64_t>(c.bytes.size()));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(error_.LastErrorCode, kRecordNotAvailable);
    EXPECT_EQ(Clip(error_.LastErrorText.view()), "Record Not Available");
  }
}

// What a line's read met apart from the rule: more than the record before its line end, a CR
// kept as text, a Ctrl-Z that ended it; and, once a Ctrl-Z at a line's start ends the input,
// how many bytes after it are never read. A line read by the rule has no mark.
TEST_F(TextFileTest, LineMarksTellWhatTheReadingRulesTookApart) {
  constexpr unsigned kLong = TextFile::kLongLine;
  constexpr unsigned kCr = TextFile::kLoneCr;
  constexpr unsigned kMark = TextFile::kEndedAtMark;
  const struct {
    const char* what;
    std::string bytes;
    std::vector<unsigned> marks;  // of each line read
    std::int64_t after_end_mark;
  } cases[] = {
      {"lines by the rule", "A\r\nB\nC", {0, 0, 0}, -1},
      {"exactly 255 characters", k255 + "\r\n" + k255 + "\n" + k255, {0, 0, 0}, -1},
      {"256 characters", k255 + "y\r\nB\r\n", {kLong, 0}, -1},
      {"a tab past the record, then text", std::string(250, 'x') + "\tZ\r\n", {kLong}, -1},
      {"a tab that fills the record", std::string(250, 'x') + "\t\r\n", {0}, -1},
      {"255 characters and a lone CR", k255 + "\r\x1a", {kLong | kMark}, -1},
      {"a lone CR inside and at the end", "A\rB\r\nC\r", {kCr, kCr}, -1},
      {"CR CR LF", "AB\r\r\nC\r\n", {kCr, 0}, -1},
      {"a mark inside a line",
       "AB\x1a"
       "CD\r\nE\r\n",
       {kMark, 0, 0},
       -1},
      {"a mark after 255 characters",
       k255 + "\x1a"
              "CD\r\n",
       {kMark, 0},
       -1},
      {"a mark in the skipped rest",
       std::string(300, 'x') + "\x1a"
                               "CD\r\n",
       {kLong | kMark, 0},
       -1},
      {"a mark that ends the file inside a line", "AB\x1a", {kMark}, -1},
      {"a mark that ends the listing", "A\r\n\x1a", {0}, 0},
      {"bytes after the mark that ends the listing",
       "A\r\n\x1a"
       "B\r\nC\r\n",
       {0},
       6},
      {"a mark inside a line, then one that ends the listing",
       "AB\x1a\x1a"
       "C\r\n",
       {kMark},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("in", c.bytes);
    PaddedString<kInputRecord> record;
    TextFile input(fs_, record.data(), kInputRecord, false);
    ASSERT_TRUE(Open(input, "in"));
    std::vector<unsigned> marks;
    while (true) {
      NextLine(input, error_);
      if (error_.failed()) break;
      marks.push_back(LineMarks(input));
      EXPECT_EQ(BytesAfterEndMark(input), -1);
    }
    EXPECT_EQ(error_.LastErrorCode, kRecordNotAvailable);
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(BytesAfterEndMark(input), c.after_end_mark);
  }
}

TEST_F(TextFileTest, FileBytesOfAllReadsAddUpToTheSizeLessTheEndMark) {
  std::string bytes;
  for (int i = 0; i < 50; ++i) {
    bytes += std::string(static_cast<std::size_t>(i * 13 % 400), static_cast<char>('a' + i % 26));
    bytes += i % 7 == 0 ? "\t\r\r\n" : "\r\n";
  }
  bytes += "\x1a";
  Write("in", bytes);
  std::int64_t size = 0;
  std::int64_t sum = 0;
  const std::vector<Line> lines = ReadAll("in", &size);
  for (const Line& line : lines) sum += line.bytes;
  EXPECT_EQ(lines.size(), 50u);
  EXPECT_EQ(size, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(sum, size - 1);
}

TEST_F(TextFileTest, SetToStartReadsTheFirstLineAgain) {
  Write("in", "ONE\r\nTWO\r\nTHREE\r\n");
  PaddedString<kInputRecord> record;
  TextFile input(fs_, record.data(), kInputRecord, false);
  ASSERT_TRUE(Open(input, "in"));
  // Without SetToStart the first read starts at the first byte too.
  NextLine(input, error_);
  EXPECT_EQ(Clip(record.view()), "ONE");
  NextLine(input, error_);
  EXPECT_EQ(Clip(record.view()), "TWO");
  SetToStart(input, error_);
  EXPECT_EQ(error_.LastErrorCode, 0);
  NextLine(input, error_);
  EXPECT_EQ(Clip(record.view()), "ONE");
  NextLine(input, error_);
  EXPECT_EQ(Clip(record.view()), "TWO");
  EXPECT_EQ(FileBytes(input, error_), 5);
  // A failed read transfers nothing: FileBytes gives the size again.
  NextLine(input, error_);
  NextLine(input, error_);
  EXPECT_EQ(error_.LastErrorCode, kRecordNotAvailable);
  EXPECT_EQ(FileBytes(input, error_), 17);
}

// Lines of every length up to past the record, many times over the read-ahead stretch: every
// line that straddles the end of a buffered stretch must read as the others do.
TEST_F(TextFileTest, ReadsEveryLineOfALongFile) {
  std::string bytes;
  std::vector<Line> expected;
  for (int i = 0; bytes.size() < 600'000; ++i) {
    std::string text(static_cast<std::size_t>(i % 290), static_cast<char>('!' + i % 90));
    if (i % 11 == 0) text += "\r";  // a CR that is text, right before the line end
    bytes += text + "\r\n";
    expected.push_back({Padded(text.substr(0, 255)), static_cast<std::int64_t>(text.size()) + 2});
  }
  Write("in", bytes);
  EXPECT_EQ(ReadAll("in"), expected);
  EXPECT_EQ(error_.LastErrorCode, kRecordNotAvailable);
}

// The skipped rest of a long line is read stretch by stretch; its CR LF may be split between
// two stretches, and it may be longer than any stretch and than 65,535 bytes.
TEST_F(TextFileTest, SkipsLongLinesWhateverTheirLength) {
  // Around every power of two that a stretch might be.
  std::vector<std::size_t> lengths;
  for (std::size_t boundary = 4'096; boundary <= 1'048'576; boundary *= 2) {
    for (std::size_t n = boundary - 6; n <= boundary + 3; ++n) lengths.push_back(n);
  }
  for (const std::size_t n : lengths) {
    SCOPED_TRACE(n);
    Write("in", "A\r\n" + std::string(n - 3, 'x') + "\r\nNEXT\r\n");
    const std::vector<Line> expected = {
        {Padded("A"), 3}, {Padded(k255), static_cast<std::int64_t>(n - 1)}, {Padded("NEXT"), 6}};
    EXPECT_EQ(ReadAll("in"), expected);
  }
}

TEST_F(TextFileTest, ReadsAreBoundedByTheSizeAtOpening) {
  Write("in", "A\r\nB");
  PaddedString<kInputRecord> record;
  TextFile input(fs_, record.data(), kInputRecord, false);
  ASSERT_TRUE(Open(input, "in"));
  fs_.Append("in", "C\r\nD\r\n");
  NextLine(input, error_);
  NextLine(input, error_);
  ASSERT_EQ(error_.LastErrorCode, 0);
  EXPECT_EQ(Clip(record.view()), "B");
  EXPECT_EQ(FileBytes(input, error_), 1);
  NextLine(input, error_);
  EXPECT_EQ(error_.LastErrorCode, kRecordNotAvailable);
}

TEST_F(TextFileTest, AFileThatShrinksWhileReadEndsTheInput) {
  std::string bytes;
  while (bytes.size() < 1'000'000) bytes += std::string(98, 'q') + "\r\n";
  Write("in", bytes);
  PaddedString<kInputRecord> record;
  TextFile input(fs_, record.data(), kInputRecord, false);
  ASSERT_TRUE(Open(input, "in"));
  NextLine(input, error_);
  ASSERT_EQ(error_.LastErrorCode, 0);
  fs_.SetFile("in", "");
  std::int64_t consumed = FileBytes(input, error_);
  int reads = 1;
  while (reads < 20'000) {
    NextLine(input, error_);
    if (error_.LastErrorCode != 0) break;
    ++reads;
    const std::int64_t bytes_read = FileBytes(input, error_);
    ASSERT_GT(bytes_read, 0);
    consumed += bytes_read;
  }
  EXPECT_EQ(error_.LastErrorCode, kRecordNotAvailable);
  EXPECT_LT(consumed, static_cast<std::int64_t>(bytes.size()));
}

// The file shrinks while the rest of a long line is skipped, after the stretch was last filled
// from the start of a line: where the file now ends, the line ends, and the next read finds
// the end of the input.
TEST_F(TextFileTest, AFileThatShrinksWhileALongLineIsSkippedEndsTheInput) {
  // The first line whose record and line end do not fit in the first stretch is read from a
  // new stretch starting there; the next line is longer than a stretch.
  constexpr std::int64_t kLine = 100;
  std::int64_t refilled_at = 0;
  while (refilled_at + static_cast<std::int64_t>(kInputRecord) + 2 <=
         static_cast<std::int64_t>(TextFile::kReadAheadBytes)) {
    refilled_at += kLine;
  }
  std::string bytes;
  while (static_cast<std::int64_t>(bytes.size()) <= refilled_at) {
    bytes += std::string(kLine - 2, 's') + "\r\n";
  }
  bytes += std::string(3 * TextFile::kReadAheadBytes, 'L') + "\r\n";
  Write("in", bytes);
  PaddedString<kInputRecord> record;
  TextFile input(fs_, record.data(), kInputRecord, false);
  ASSERT_TRUE(Open(input, "in"));
  for (std::int64_t at = 0; at <= refilled_at; at += kLine) {
    NextLine(input, error_);
    ASSERT_EQ(error_.LastErrorCode, 0);
  }
  fs_.SetFile("in", bytes.substr(0, 10));
  NextLine(input, error_);
  ASSERT_EQ(error_.LastErrorCode, 0);
  EXPECT_EQ(record.view(), std::string(kInputRecord, 'L'));
  NextLine(input, error_);
  EXPECT_EQ(error_.LastErrorCode, kRecordNotAvailable);
}

// ---- Writing -------------------------------------------------------------------------------

TEST_F(TextFileTest, AddLineWritesTheClippedRecordAndCrLfAtOnce) {
  PaddedString<kOutputRecord> record;
  TextFile output(fs_, record.data(), kOutputRecord, true);
  Write("out", "OLD\r\n");
  output.SetName(Path("out"));
  CreateFile(output, error_);
  ASSERT_EQ(error_.LastErrorCode, 0);
  EXPECT_EQ(Read("out"), "");

  const std::string full(kOutputRecord, 'F');
  const struct {
    std::string record;
    std::string written;
  } lines[] = {
      {"ABC", "ABC\r\n"},
      {"", "\r\n"},
      {"  lead, inner  blanks\t", "  lead, inner  blanks\t\r\n"},
      {full, full + "\r\n"},
  };
  std::string file;
  for (const auto& line : lines) {
    AssignPadded(record, line.record);
    AddLine(output, error_);
    ASSERT_EQ(error_.LastErrorCode, 0);
    EXPECT_EQ(FileBytes(output, error_), static_cast<std::int64_t>(line.written.size()));
    file += line.written;
    // In the file as soon as AddLine returns, with the file still open.
    EXPECT_EQ(Read("out"), file);
  }
}

// Lines written are what later reads of the file see, the stretch read before them included.
TEST_F(TextFileTest, ReadsSeeTheLinesWritten) {
  PaddedString<kOutputRecord> record;
  TextFile file(fs_, record.data(), kOutputRecord, true);
  file.SetName(Path("out"));
  CreateFile(file, error_);
  ASSERT_EQ(error_.LastErrorCode, 0);
  for (const char* text : {"A", "B"}) {
    AssignPadded(record, text);
    AddLine(file, error_);
    ASSERT_EQ(error_.LastErrorCode, 0);
  }
  NextLine(file, error_);
  ASSERT_EQ(Clip(record.view()), "A");
  AssignPadded(record, "C");
  AddLine(file, error_);
  ASSERT_EQ(error_.LastErrorCode, 0);
  ASSERT_EQ(Read("out"), "A\r\nB\r\nC\r\n");
  SetToStart(file, error_);
  std::vector<std::string> texts;
  while (texts.size() < 10) {
    NextLine(file, error_);
    if (error_.LastErrorCode != 0) break;
    texts.emplace_back(Clip(record.view()));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C"}));
}

// A file opened rather than created is only read, even one that may be created: nothing is
// written to it.
TEST_F(TextFileTest, OnlyACreatedFileIsWritten) {
  for (const bool creatable : {false, true}) {
    SCOPED_TRACE(creatable ? "creatable" : "not creatable");
    Write("out", "OLD\r\n");
    PaddedString<kOutputRecord> record;
    TextFile output(fs_, record.data(), kOutputRecord, creatable);
    output.SetName(Path("out"));
    OpenFile(output, error_);
    ASSERT_EQ(error_.LastErrorCode, 0);
    AssignPadded(record, "L");
    AddLine(output, error_);
    EXPECT_EQ(error_.LastErrorCode, kAccessDenied);
    EXPECT_EQ(Read("out"), "OLD\r\n");
  }
}

// ---- Names and the open state -------------------------------------------------------------

TEST_F(TextFileTest, NamesAreUsedExactlyAsSet) {
  Write("a b", "BLANK\r\n");
  Write("a", "SHORT\r\n");
  Write("Mixed", "MIXED\r\n");
  Write("MIXED", "UPPER\r\n");
  const struct {
    const char* name;
    const char* first_line;
  } cases[] = {{"a b", "BLANK"}, {"a", "SHORT"}, {"Mixed", "MIXED"}, {"MIXED", "UPPER"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Line> lines = ReadAll(c.name);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Clip(lines[0].record), c.first_line);
  }
  // And an output named with a blank empties that file only.
  PaddedString<kOutputRecord> record;
  TextFile output(fs_, record.data(), kOutputRecord, true);
  output.SetName(Path("a b"));
  CreateFile(output, error_);
  EXPECT_EQ(Read("a b"), "");
  EXPECT_EQ(Read("a"), "SHORT\r\n");
}

TEST_F(TextFileTest, AFileHeldOpenIsNeitherOpenedAgainNorEmptied) {
  Write("list", "ENTRY\r\n");
  fs_.Link("symlink", "list");
  fs_.Link("hardlink", "list");
  PaddedString<kInputRecord> line;
  TextFile input(fs_, line.data(), kInputRecord, false);
  ASSERT_TRUE(Open(input, "list"));

  for (const char* name : {"list", "symlink", "hardlink"}) {
    SCOPED_TRACE(name);
    PaddedString<kOutputRecord> record;
    TextFile output(fs_, record.data(), kOutputRecord, true);
    output.SetName(Path(name));
    CreateFile(output, error_);
    EXPECT_EQ(error_.LastErrorCode, kFileAlreadyLocked);
    EXPECT_EQ(error_.Cause, FailureCause::kHeldByThisRun);
    EXPECT_EQ(Read("list"), "ENTRY\r\n");
    EXPECT_FALSE(output.is_open());
    OpenFile(output, error_);
    EXPECT_EQ(error_.LastErrorCode, kFileAlreadyLocked);
    EXPECT_EQ(Clip(error_.LastErrorText.view()), "File Is Already Locked");
    EXPECT_FALSE(output.is_open());
  }
  // The input still reads.
  NextLine(input, error_);
  EXPECT_EQ(error_.LastErrorCode, 0);
  EXPECT_EQ(Clip(line.view()), "ENTRY");

  // Once closed the file is free again, under any of its names.
  CloseFile(input, error_);
  ASSERT_EQ(error_.LastErrorCode, 0);
  PaddedString<kOutputRecord> record;
  TextFile output(fs_, record.data(), kOutputRecord, true);
  ASSERT_TRUE(Open(output, "symlink"));
}

TEST_F(TextFileTest, OperationsCheckTheOpenState) {
  Write("in", "X\r\n");
  PaddedString<kInputRecord> record;
  TextFile file(fs_, record.data(), kInputRecord, true);
  const std::function<void()> needs_open[] = {
      [&] { NextLine(file, error_); },   [&] { AddLine(file, error_); },
      [&] { SetToStart(file, error_); }, [&] { FileBytes(file, error_); },
      [&] { CloseFile(file, error_); },
  };
  for (const auto& operation : needs_open) {
    operation();
    EXPECT_EQ(error_.LastErrorCode, kFileNotOpen);
    EXPECT_EQ(Clip(error_.LastErrorText.view()), "File Not Open");
  }
  ASSERT_TRUE(Open(file, "in"));
  EXPECT_FALSE(Open(file, "in"));
  EXPECT_EQ(error_.LastErrorCode, kFileAlreadyOpen);
  CreateFile(file, error_);
  EXPECT_EQ(error_.LastErrorCode, kFileAlreadyOpen);
  EXPECT_EQ(Read("in"), "X\r\n");
  // A successful operation clears the last failure.
  NextLine(file, error_);
  EXPECT_EQ(error_.LastErrorCode, 0);
  EXPECT_TRUE(IsBlank(error_.LastErrorText.view()));
  CloseFile(file, error_);
  EXPECT_EQ(error_.LastErrorCode, 0);
  EXPECT_FALSE(file.is_open());
}

// ---- A failing disk ------------------------------------------------------------------------

// Whatever the file system refuses reaches the error state with its code and text, and leaves
// the file in the state the failed operation leaves it.
TEST_F(TextFileTest, DiskFaultsReachTheErrorState) {
  using Call = MemoryFileSystem::Call;
  struct Case {
    const char* what;
    Call call;
    bool created;            // the file is made by CreateFile, not opened
    std::uint16_t code;      // what the file system says
    std::uint16_t reported;  // what the operation reports
    const char* text;
    std::function<void(TextFile&, ErrorState&)> operation;  // on the file "in"
    bool open_after;
    const char* left;  // what the file holds afterwards
  };
  const Case cases[] = {
      {"a read", Call::kRead, false, kAccessDenied, kAccessDenied, "Access Denied",
       [](TextFile& f, ErrorState& e) { NextLine(f, e); }, true, "LINE\r\n"},
      {"a write", Call::kWrite, true, kAccessDenied, kAccessDenied, "Access Denied",
       [](TextFile& f, ErrorState& e) { AddLine(f, e); }, true, ""},
      {"a close", Call::kClose, false, kAccessDenied, kAccessDenied, "Access Denied",
       [](TextFile& f, ErrorState& e) { CloseFile(f, e); }, false, "LINE\r\n"},
      {"a close after writing", Call::kClose, true, kAccessDenied, kAccessDenied, "Access Denied",
       [](TextFile& f, ErrorState& e) { CloseFile(f, e); }, false, ""},
  };
  constexpr std::int32_t kSystemError = 28;  // the system's own number travels with the code
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.SetFile("in", "LINE\r\n");
    PaddedString<kInputRecord> record;
    TextFile file(fs, record.data(), kInputRecord, true);
    file.SetName("in");
    ErrorState error;
    if (c.created) {
      CreateFile(file, error);
    } else {
      OpenFile(file, error);
    }
    ASSERT_FALSE(error.failed());
    fs.Fail(c.call, c.code, 0, kSystemError);
    c.operation(file, error);
    EXPECT_EQ(error.LastErrorCode, c.reported);
    EXPECT_EQ(Clip(error.LastErrorText.view()), c.text);
    EXPECT_EQ(error.SystemError, kSystemError);
    EXPECT_EQ(file.is_open(), c.open_after);
    EXPECT_EQ(fs.Contents("in"), c.left) << "a failed operation changed the file";
  }
}

TEST_F(TextFileTest, OpeningAndCreatingFailAsTheFileSystemSays) {
  using Call = MemoryFileSystem::Call;
  Write("in", "LINE\r\n");
  PaddedString<kInputRecord> record;
  TextFile file(fs_, record.data(), kInputRecord, true);
  file.SetName("in");
  // An open the system refuses keeps its code; a size it cannot take refuses the open.
  for (const auto& [call, code, reported] :
       {std::tuple{Call::kOpen, kTooManyOpenFiles, kTooManyOpenFiles},
        std::tuple{Call::kOpen, kFileAlreadyLocked, kFileAlreadyLocked},
        std::tuple{Call::kSize, kAccessDenied, kAccessDenied}}) {
    MemoryFileSystem fs;
    fs.SetFile("in", "LINE\r\n");
    TextFile f(fs, record.data(), kInputRecord, true);
    f.SetName("in");
    fs.Fail(call, code);
    OpenFile(f, error_);
    EXPECT_EQ(error_.LastErrorCode, reported);
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(fs.open_handles(), 0u);
  }
  // A create the system refuses keeps its code, and the file its bytes.
  for (const std::uint16_t code : {kPathNotFound, kAccessDenied, kFileAlreadyLocked}) {
    fs_.Fail(Call::kCreate, code);
    CreateFile(file, error_);
    EXPECT_EQ(error_.LastErrorCode, code);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(Read("in"), "LINE\r\n");
  }
}

}  // namespace
}  // namespace brevor
