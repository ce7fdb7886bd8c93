// The check of a listing (--check) and the run that keeps empty entries (--keep-empty), whole,
// in this process on files in memory: what each kind of finding looks like on a small listing,
// the summary and the exit statuses, and that what the check reports is what a run does.
#include "run/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "run/conversion_run.h"
#include "testing/captured_console.h"
#include "testing/memory_file_system.h"
#include "text/command/command_line.h"

namespace brevor {
namespace {

// An entry line: the name, the size ending in column 21, the date in columns 24 to 31, and the
// description from column 34.
std::string Entry(const char* name, const char* description = "", const char* size = "1234") {
  // The widths make the columns: 12 for the name, 9 for the size up to column 21, two blanks, 8
  // for the date, two blanks. A name of more than 12 characters would push everything after it to
  // the right. Without a description the line still ends in two blanks, 33 characters in all,
  // which is why expected output without them is spelled out elsewhere instead of built here.
  char line[512];
  std::snprintf(line, sizeof line, "%-12s%9s  01-02-95  %s", name, size, description);
  return line;
}

// The bar stands in column 32 and the text starts in column 34, right under an entry's
// description.
std::string Continuation(const std::string& text) {
  return std::string(31, ' ') + "| " + text;
}

// The last line gets its CR LF too, and an empty string makes a blank line.
std::string Lines(const std::vector<std::string>& lines) {
  std::string listing;
  for (const std::string& line : lines) listing += line + "\r\n";
  return listing;
}

// What one run of the check left behind. The status starts at -1, which no case expects.
struct Checked {
  int status = -1;
  std::string typed;
  std::string told;  // standard error
  bool wrote = false;
};

// Runs the check on a listing named in.dir, in a file system of its own. Whatever the arguments,
// two things must hold afterwards: the listing has kept its bytes and no handle is left open.
// These are tested here, so each caller gets them for free.
Checked Check(const std::string& listing, const std::vector<std::string>& arguments,
              Threads threads = Threads::kOne) {
  MemoryFileSystem files;
  files.SetFile("in.dir", listing);
  CapturedConsole console;
  Checked checked;
  checked.status = RunConversion(CommandLine::FromArguments(arguments), console, files, threads, 2);
  checked.typed = console.bytes();
  checked.told = console.failures();
  EXPECT_EQ(files.Contents("in.dir"), listing);
  EXPECT_EQ(files.open_handles(), 0u);
  // A conversion takes its second operand as the output's name. Looking for "60" as well catches a
  // check that takes its line length for a file to write.
  checked.wrote = files.Exists("out.bbs") || files.Exists("60");
  return checked;
}

// 35 characters, so an entry with this description is 33 + 35 = 68 long: within column 83, but
// over a line length of 60.
const std::string kSorts = "Sorts files by name, date and size.";

// One small listing for each kind of finding, and one with none: exactly the lines the check
// types (no banner, no meter), the summary last, status 1 when there is something to report.
TEST(Check, TellsEachKindOfFindingAsCompilersTellTheirs) {
  // 78 characters long; the check quotes no more than the first 60 of a line, hence the substr(0,
  // 60) in the expected text.
  const std::string header_rule =
      "========[ AREA 7  TEXT EDITORS AND VIEWERS ]" + std::string(34, '=');
  // 33 + 35 + 230 = 298 characters, over both limits at once, so this one line brings two
  // findings.
  const std::string long_entry = Entry("LONG.ZIP", kSorts.c_str()) + std::string(230, 'x');
  // The X lands in column 33 + 35 + 20 + 1 = 89: past column 83 but well within 255 characters.
  const std::string wide_entry = Entry("WIDE.ZIP", (kSorts + std::string(20, ' ') + "X").c_str());
  // Findings come in line order, but the summary counts them by kind in a fixed order. In the case
  // of the default line length, the first line ends in column 33 + 35 + 1 + 14 = 83, the last one
  // that is not reported, and the 270 characters of description bring no "cut", because no line
  // length was asked for. After a Ctrl-Z inside a line, reading goes on with the next line; one at
  // a line's start ends the listing, and the 6 bytes left are "junk" and its CR LF.
  const struct {
    const char* what;
    std::string listing;
    std::vector<std::string> arguments;
    std::string typed;
  } cases[] = {
      {"nothing to report",
       Lines({Entry("SORTIT.ZIP", kSorts.c_str()), Continuation("and Windows 95."), "",
              Entry("OTHER.ZIP", "Another file")}),
       {"--check", "in.dir"},
       "in.dir: 0 findings in 4 lines; 2 entries written, 0 more with --keep-empty\n"},
      {"an entry without a description",
       Lines({Entry("SORTIT.ZIP", kSorts.c_str()), Entry("EMPTY.ZIP"), Entry("THE.ZIP", "the")}),
       {"--check", "in.dir"},
       "in.dir:2: left out: EMPTY.ZIP        1234  01-02-95\n"
       "in.dir:3: left out: THE.ZIP          1234  01-02-95  the\n"
       "in.dir: 2 findings in 3 lines: 2 left out; 1 entry written, 2 more with --keep-empty\n"},
      {"empty entries kept",
       Lines({Entry("SORTIT.ZIP", kSorts.c_str()), Entry("EMPTY.ZIP"), Entry("THE.ZIP", "the")}),
       {"--check", "--keep-empty", "in.dir"},
       "in.dir: 0 findings in 3 lines; 3 entries written, 2 of them without a description\n"},
      {"a header",
       Lines({"Filename          Bytes   When    About it", Entry("SORTIT.ZIP", kSorts.c_str())}),
       {"--check", "in.dir"},
       "in.dir:1: before first entry: Filename          Bytes   When    About it\n"
       "in.dir: 1 finding in 2 lines: 1 before first entry; 1 entry written, 0 more with "
       "--keep-empty\n"},
      {"a header with a period",
       Lines({"ARCHIVE.  May 1995.  An Example CD-ROM.", "Utilities for the Z80",
              Entry("SORTIT.ZIP", kSorts.c_str())}),
       {"--check", "in.dir"},
       "in.dir:1: header as entry: ARCHIVE.  May 1995.  An Example CD-ROM.\n"
       "in.dir:2: text dropped: Utilities for the Z80\n"
       "in.dir: 2 findings in 3 lines: 1 header as entry, 1 text dropped; 2 entries written, 0 "
       "more with --keep-empty\n"},
      {"a section header after an entry",
       Lines({Entry("SORTIT.ZIP", kSorts.c_str()), "", header_rule,
              "Filename          Bytes   When    About it", Entry("NEXT.ZIP", "Next")}),
       {"--check", "in.dir"},
       "in.dir:3: header joined: " + header_rule.substr(0, 60) +
           "\n"
           "in.dir:4: header joined: Filename          Bytes   When    About it\n"
           "in.dir: 2 findings in 5 lines: 2 header joined; 2 entries written, 0 more with "
           "--keep-empty\n"},
      {"a file whose name has no period",
       Lines({Entry("SORTIT.ZIP", kSorts.c_str()), Entry("README", "Read this first")}),
       {"--check", "in.dir"},
       "in.dir:2: entry without period: README           1234  01-02-95  Read this first\n"
       "in.dir: 1 finding in 2 lines: 1 entry without period; 1 entry written, 0 more with "
       "--keep-empty\n"},
      {"a bar out of place",
       Lines({Entry("SORTIT.ZIP", kSorts.c_str()), "          | a bar out of place"}),
       {"--check", "in.dir"},
       "in.dir:2: text dropped:           | a bar out of place\n"
       "in.dir: 1 finding in 2 lines: 1 text dropped; 1 entry written, 0 more with "
       "--keep-empty\n"},
      {"a line longer than 255 characters and one past column 83",
       Lines({long_entry, wide_entry}),
       {"--check", "in.dir"},
       "in.dir:1: long line: " + long_entry.substr(0, 60) + "\n" +
           "in.dir:1: past column 83: " + long_entry.substr(0, 60) + "\n" +
           "in.dir:2: past column 83: " + wide_entry.substr(0, 60) + "\n" +
           "in.dir: 3 findings in 2 lines: 1 long line, 2 past column 83; 2 entries written, 0 "
           "more with --keep-empty\n"},
      {"a lone CR",
       Entry("SORTIT.ZIP", "Sorts\rfiles") + "\r\n",
       {"--check", "in.dir"},
       "in.dir:1: lone CR: SORTIT.ZIP       1234  01-02-95  Sorts?files\n"
       "in.dir: 1 finding in 1 line: 1 lone CR; 1 entry written, 0 more with --keep-empty\n"},
      {"text after a Ctrl-Z inside a line, then after one at a line's start",
       Entry("SORTIT.ZIP", "Sorts\x1a") + Continuation("and more") + "\r\n" +
           Entry("NEXT.ZIP", "Next") + "\r\n\x1a" + "junk\r\n",
       {"--check", "in.dir"},
       "in.dir:1: after end mark: " + Continuation("and more") +
           "\n"
           "in.dir:3: after end mark: 6 bytes not read\n"
           "in.dir: 2 findings in 2 lines: 2 after end mark; 2 entries written, 0 more with "
           "--keep-empty\n"},
      {"a line length that cuts",
       Lines({Entry("SORTIT.ZIP", kSorts.c_str()), Entry("SHORT.ZIP", "Short")}),
       {"--check", "in.dir", "60"},
       "in.dir:1: cut: " + Entry("SORTIT.ZIP", kSorts.c_str()).substr(0, 60) +
           "\n"
           "in.dir: 1 finding in 2 lines: 1 cut; 2 entries written, 0 more with --keep-empty\n"},
      {"the default line length is no finding",
       Lines({Entry("SORTIT.ZIP", (kSorts + " " + std::string(14, 'x')).c_str()),
              Continuation(std::string(44, 'y')), Continuation(std::string(44, 'y')),
              Continuation(std::string(44, 'y')), Continuation(std::string(44, 'y')),
              Continuation(std::string(44, 'y'))}),
       {"--check", "in.dir"},
       "in.dir: 0 findings in 6 lines; 1 entry written, 0 more with --keep-empty\n"},
      {"the findings of an entry's lines come in line order",
       Lines({Entry("EMPTY.ZIP"), Entry("MAKEFILE"), "             x", Entry("LAST.ZIP")}),
       {"--check", "in.dir"},
       "in.dir:1: left out: EMPTY.ZIP        1234  01-02-95\n"
       "in.dir:2: entry without period: MAKEFILE         1234  01-02-95\n"
       "in.dir:3: text dropped:              x\n"
       "in.dir:4: left out: LAST.ZIP         1234  01-02-95\n"
       "in.dir: 4 findings in 4 lines: 1 entry without period, 1 text dropped, 2 left out; 0 "
       "entries written, 2 more with --keep-empty\n"},
      {"an empty listing",
       "",
       {"--check", "in.dir"},
       "in.dir: 0 findings in 0 lines; 0 entries written, 0 more with --keep-empty\n"},
  };
  // The case on line order matters most with a change to how findings are held back: EMPTY.ZIP can
  // be called left out only once its later lines have failed to describe it, yet its finding must
  // come before theirs.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Two threads must type the same bytes as one, in the same order.
    for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
      const Checked checked = Check(c.listing, c.arguments, threads);
      EXPECT_EQ(checked.typed, c.typed);
      // Taken from the expected text, not from what was typed, so a wrong summary can't excuse a
      // wrong status. The colon and blank before the 0 keep a count such as 10 from matching.
      const bool clean = c.typed.find(": 0 findings in ") != std::string::npos;
      EXPECT_EQ(checked.status, clean ? 0 : 1);
      EXPECT_EQ(checked.told, "");
      EXPECT_FALSE(checked.wrote);
    }
  }
}

// A check types its own usage line for a slip, status 2 and nothing opened; a listing it
// cannot read is a failure, status 1, told on both streams.
TEST(Check, RefusesSlipsAndTellsWhatItCannotRead) {
  // A string_view can't be added to a string with +, so the cases below wrap it in std::string
  // first.
  constexpr std::string_view kTry = "brevor: Try 'brevor --help' for more information.\n";
  const std::string usage = "Usage: brevor --check [OPTION]... INPUT [LINELENGTH]\n";
  // A slip puts the usage line on the console and its reason on standard error. The last case is
  // no slip: a line length that is too small and an operand too many are only remarked on, on
  // standard error, and the check goes on to status 0.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string typed;
    std::string told;
  } cases[] = {
      {{"--check"}, 2, usage, "brevor: missing input file name\n" + std::string(kTry)},
      {{"--check", "in.dir", "out.bbs"},
       2,
       usage,
       "brevor: 'out.bbs' is not a line length\n" + std::string(kTry)},
      {{"--check", "-"}, 2, usage, "brevor: '-': the listing must be a file\n" + std::string(kTry)},
      {{"--check", "-o", "in.dir"}, 2, usage, "brevor: unknown option '-o'\n" + std::string(kTry)},
      {{"--check", "nosuch.dir"},
       1,
       "brevor: nosuch.dir: File Not Found\n",
       "brevor: nosuch.dir: File Not Found\n"},
      {{"--check", "in.dir", "45", "extra"},
       0,
       "in.dir: 0 findings in 1 line; 1 entry written, 0 more with --keep-empty\n",
       "brevor: line length 45 is below 60; using 80\nbrevor: extra operand 'extra' ignored\n"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& a : c.arguments) trace += " " + a;
    SCOPED_TRACE("brevor" + trace);
    // The listing is the same for each case and has nothing to report, so the status and the text
    // come from the arguments alone.
    const Checked checked = Check(Lines({Entry("SORTIT.ZIP", "Sorts")}), c.arguments);
    EXPECT_EQ(checked.status, c.status);
    EXPECT_EQ(checked.typed, c.typed);
    EXPECT_EQ(checked.told, c.told);
    EXPECT_FALSE(checked.wrote);
  }

  // A read that fails: what was found before it, then why, and no summary.
  MemoryFileSystem files;
  std::string listing = Lines({Entry("EMPTY.ZIP"), Entry("SORTIT.ZIP", "Sorts")});
  for (int i = 0; i < 20000; ++i) listing += Entry("MORE.ZIP", "More") + "\r\n";
  files.SetFile("in.dir", listing);
  files.Fail(MemoryFileSystem::Call::kRead, kAccessDenied, 1);
  CapturedConsole console;
  EXPECT_EQ(RunConversion(CommandLine::FromArguments({"--check", "in.dir"}), console, files), 1);
  EXPECT_EQ(console.bytes(),
            "in.dir:1: left out: EMPTY.ZIP        1234  01-02-95\n"
            "brevor: in.dir: Access Denied\n");
  EXPECT_EQ(console.failures(), "brevor: in.dir: Access Denied\n");
  EXPECT_EQ(files.open_handles(), 0u);
}

// The same check from a Windows command tail: the options at its start, the rest cut as ever.
TEST(Check, TakesItsOptionsFromTheStartOfACommandTail) {
  const std::string listing = Lines({Entry("SORTIT.ZIP", kSorts.c_str()), Entry("EMPTY.ZIP")});
  // The same request as separate arguments gives the text that each tail must match.
  const Checked posix = Check(listing, {"--check", "in.dir", "60"});
  // Blanks and commas both part the words, and the tail may start with or without a blank.
  for (const char* tail : {" --check in.dir 60", " --check in.dir,60", "--check,in.dir,60"}) {
    MemoryFileSystem files;
    files.SetFile("in.dir", listing);
    CapturedConsole console;
    // Status 1 stands for the two findings here, not for a failure.
    EXPECT_EQ(RunConversion(CommandLine(tail), console, files), 1) << tail;
    EXPECT_EQ(console.bytes(), posix.typed) << tail;
  }
  // Spelled out as well, since the runs above are only compared with each other and could agree on
  // something wrong. The first entry has 68 characters, so a line length of 60 takes its last 8.
  EXPECT_EQ(posix.typed,
            "in.dir:1: cut: " + Entry("SORTIT.ZIP", kSorts.c_str()).substr(0, 60) +
                "\n"
                "in.dir:2: left out: EMPTY.ZIP        1234  01-02-95\n"
                "in.dir: 2 findings in 2 lines: 1 left out, 1 cut; 1 entry written, 1 more with "
                "--keep-empty\n");
}

// What the check reports is what a run does: an entry it reports as left out is missing from
// the run's output, and is there once empty entries are kept; an entry it reports as cut is
// one whose line the line length shortens, and no other is; the entries it counts as written
// are the run's lines.
TEST(Check, WhatItReportsIsWhatARunWrites) {
  // Three lines ahead of the real entries: one before the first entry, one that passes for an
  // entry because of its period, and one that is dropped. The second is written like any entry and
  // so counts in the totals at the end.
  std::vector<std::string> lines = {"A LISTING HEADER", "ARCHIVE.  May 1995.  An Example CD-ROM.",
                                    "Pictures and drawings"};
  std::vector<std::string> empty;  // the entries a run leaves out, by their first 12 columns
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ZIP", i);
    // Multiples of 5 get no text at all, and those of 7 only "the a", which counts as none. That
    // makes 12 + 9 - 2 = 19 of the 60, with 0 and 35 in both groups.
    const bool no_description = i % 5 == 0 || i % 7 == 0;
    // The tests run from the top, so 35 gets the empty text and 15 does too, although it is a
    // multiple of 3. The long description makes a line of 68 characters for the cut at 60; "Short"
    // makes one of 38.
    lines.push_back(Entry(name, i % 5 == 0   ? ""
                                : i % 7 == 0 ? "the a"
                                : i % 3 == 0 ? kSorts.c_str()
                                             : "Short"));
    // Taken now, because the lines added below would change what lines.back() is.
    const std::string entry = lines.back().substr(0, 12);
    // Only for entries that have a description: this text would give one to an empty entry, and
    // `empty` would then be wrong.
    if (!no_description && i % 4 == 0) {
      lines.push_back(Continuation("and it is supported under Windows 95."));
    }
    // Entry 55 is empty and gets this line as well; it has to stay left out.
    if (i % 11 == 0) lines.push_back(Entry("NOPERIOD"));  // no description to give
    // A section header gives the entry before it a description.
    const bool section = i % 13 == 0;
    if (section) lines.push_back("========[ AREA 5 ]" + std::string(51, '='));
    // Entry 0 is the only empty one with a section header after it, so 18 of the 19 remain here,
    // in listing order.
    if (no_description && !section) empty.push_back(entry);
  }
  const std::string listing = Lines(lines);
  const Checked checked = Check(listing, {"--check", "in.dir", "60"});
  // Nothing below means much if the check did not get through with findings.
  ASSERT_EQ(checked.status, 1);

  std::vector<std::string> left_out;  // the first 12 columns of each entry reported
  std::vector<std::string> cut;
  // Walks over the typed lines; `end` gets its value in the condition, before the body uses it.
  for (std::size_t at = 0, end; (end = checked.typed.find('\n', at)) != std::string::npos;
       at = end + 1) {
    const std::string line = checked.typed.substr(at, end - at);
    // The colons on both sides tell a finding from the summary, where a count stands before "left
    // out" and "cut".
    for (const char* kind : {": left out: ", ": cut: "}) {
      const std::size_t found = line.find(kind);
      if (found == std::string::npos) continue;
      (kind[2] == 'l' ? left_out : cut).push_back(line.substr(found + std::strlen(kind), 12));
    }
  }
  // Compares the order too, not just the names.
  EXPECT_EQ(left_out, empty);
  // Without a single cut, the comparison of lines further down would prove little.
  EXPECT_FALSE(cut.empty());

  // A real run on the same listing, with its own files and console, giving the output as lines
  // without their CR LF. Text after the last CR LF would not be returned.
  const auto convert = [&](const std::vector<std::string>& arguments) {
    MemoryFileSystem files;
    files.SetFile("in.dir", listing);
    CapturedConsole console;
    EXPECT_EQ(RunConversion(CommandLine::FromArguments(arguments), console, files), 0);
    std::vector<std::string> written;
    const std::string bytes = files.Contents("out.bbs");
    for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      written.push_back(bytes.substr(at, end - at));
    }
    return written;
  };
  // Gives an empty string when no line starts with the name; the numbered names are all different,
  // so the first match is the right one.
  const auto line_of = [](const std::vector<std::string>& written, const std::string& name) {
    for (const std::string& line : written) {
      if (line.starts_with(name)) return line;
    }
    return std::string();
  };
  const std::vector<std::string> at_60 = convert({"in.dir", "out.bbs", "60"});
  const std::vector<std::string> kept = convert({"--keep-empty", "in.dir", "out.bbs", "60"});
  // 4000 is far more than any entry here needs, so these lines show what each one is before it is
  // shortened.
  const std::vector<std::string> whole = convert({"in.dir", "out.bbs", "4000"});
  for (const std::string& name : left_out) {
    EXPECT_EQ(line_of(at_60, name), "") << name;
    const std::string line = line_of(kept, name);
    // The kept line must stop before the description's column 34 and carry no trailing blanks, as
    // in "F0005.ZIP        1234  01-02-95". The order of the tests matters: back() may not be
    // called on an empty string.
    EXPECT_TRUE(line.size() <= 33 && !line.empty() && line.back() != ' ') << name << line;
  }
  for (const std::string& line : at_60) {
    const std::string name = line.substr(0, 12);
    const bool reported = std::find(cut.begin(), cut.end(), name) != cut.end();
    // Tests both directions: a shortened line must have been reported, and a line reported as cut
    // must really differ from the whole one.
    EXPECT_EQ(line != line_of(whole, name), reported) << line;
  }
  // 60 numbered entries and the ARCHIVE. line make 61; less the 18 left out, that is 43 written
  // and 18 more with --keep-empty. The lines without a period count as neither.
  EXPECT_TRUE(checked.typed.ends_with("; " + std::to_string(at_60.size()) + " entries written, " +
                                      std::to_string(kept.size() - at_60.size()) +
                                      " more with --keep-empty\n"));
  // Ties the difference between the two runs to the findings, so that the summary and the reported
  // lines can't drift apart.
  EXPECT_EQ(kept.size() - at_60.size(), left_out.size());
}

// --keep-empty writes the output of the run without it with one line more for each entry without a
// description, on one thread and on two, and types what a run without it types.
TEST(KeepEmpty, AddsALineForEachEmptyEntryAndChangesNothingElse) {
  // Three of the five entries are empty, each in its own way: EMPTY.ZIP has a continuation that
  // holds only "the", NOSIZE.ZIP has no size either, and LAST.ZIP is the last line, so nothing
  // after it shows that it is complete.
  const std::string listing = Lines(
      {"A LISTING HEADER", Entry("ALPHA.ZIP", "Alpha"), Entry("EMPTY.ZIP"), Continuation("the"),
       Entry("BETA.ZIP", "Beta"), Entry("NOSIZE.ZIP", "", ""), Entry("LAST.ZIP")});
  const std::string plain =
      Entry("ALPHA.ZIP", "Alpha") + "\r\n" + Entry("BETA.ZIP", "Beta") + "\r\n";
  // The empty entries are written out by hand because Entry would end them in two blanks, while
  // the run ends them at the date. NOSIZE.ZIP takes 10 columns and 13 blanks follow, so its date
  // still starts in column 24.
  const std::string kept = Entry("ALPHA.ZIP", "Alpha") + "\r\n" +
                           "EMPTY.ZIP        1234  01-02-95\r\n" + Entry("BETA.ZIP", "Beta") +
                           "\r\n" + "NOSIZE.ZIP" + std::string(13, ' ') + "01-02-95\r\n" +
                           "LAST.ZIP         1234  01-02-95\r\n";
  // Filled by the first round, without the option and on one thread; the other three rounds must
  // type the same.
  std::string typed_without;
  for (const bool keep : {false, true}) {
    for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
      SCOPED_TRACE(std::string(keep ? "kept" : "left out") +
                   (threads == Threads::kOne ? ", one thread" : ", two threads"));
      MemoryFileSystem files;
      files.SetFile("in.dir", listing);
      CapturedConsole console;
      std::vector<std::string> arguments = {"in.dir", "out.bbs"};
      // Put in front, so that both operands keep their places after it.
      if (keep) arguments.insert(arguments.begin(), "--keep-empty");
      ASSERT_EQ(RunConversion(CommandLine::FromArguments(arguments), console, files, threads, 2),
                0);
      EXPECT_EQ(files.Contents("out.bbs"), keep ? kept : plain);
      if (typed_without.empty()) typed_without = console.bytes();
      EXPECT_EQ(console.bytes(), typed_without);
      // The remarks are where the two runs differ: the three empty entries move from one count to
      // the other, and the header line is dropped either way.
      EXPECT_EQ(console.remarks(),
                keep ? "5 entries written, 0 entries left out for want of a description.\n"
                       "1 line before the first entry dropped."
                     : "2 entries written, 3 entries left out for want of a description.\n"
                       "1 line before the first entry dropped.");
    }
  }
  // From a Windows command tail, at its start.
  MemoryFileSystem files;
  files.SetFile("in.dir", listing);
  CapturedConsole console;
  // Only the way the arguments arrive is new here, so the output must equal that of the rounds
  // above.
  ASSERT_EQ(RunConversion(CommandLine(" --keep-empty in.dir out.bbs"), console, files), 0);
  EXPECT_EQ(files.Contents("out.bbs"), kept);
}

}  // namespace
}  // namespace brevor
