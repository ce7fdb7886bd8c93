// The output for each importer: the name layout, line ends of LF alone and the presets of
// --for, against the PCBoard output of the same listing (the same entries and the same
// condensed text, only the layout, the line ends or the length differ), on one thread and on
// two; the usage errors; and what a check tells for an importer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run/conversion_run.h"
#include "run/importers.h"
#include "testing/captured_console.h"
#include "testing/memory_file_system.h"
#include "testing/support/listings.h"
#include "text/command/command_line.h"

namespace brevor {
namespace {

struct Ran {
  int status = -1;
  std::string console, told, output;
};

Ran RunWith(const std::string& listing, std::vector<std::string> options,
            const std::vector<std::string>& operands, Threads threads = Threads::kOne) {
  MemoryFileSystem files;
  files.SetFile("in.dir", listing);
  options.insert(options.end(), operands.begin(), operands.end());
  CapturedConsole console;
  Ran ran;
  ran.status = RunConversion(CommandLine::FromArguments(options), console, files, threads, 2);
  ran.console = console.bytes();
  ran.told = console.failures();
  ran.output = files.Contents("out.bbs");
  return ran;
}

std::vector<std::string> LinesOf(const std::string& output, const std::string& end) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t next = output.find(end, at);
    lines.push_back(output.substr(at, next - at));
    at = next + end.size();
  }
  return lines;
}

// A listing with short and long descriptions, names of every length, a name with a ninth
// size digit in column 13, and an entry without a description.
std::string Listing() {
  std::string listing = testing::SampleListing(40);
  char line[160];
  std::snprintf(line, sizeof line, "%-12s%9s  01-02-95  %s\r\n", "BIGSIZE.ZIP", "123456789",
                "A size of nine digits reaches into column 13");
  listing += line;
  listing += "LONGNAME.ZIP      5  01-02-95  A description that runs on\r\n";
  for (int i = 0; i < 6; ++i) {
    listing +=
        std::string(31, ' ') + "| and on over several lines, far past what one line holds\r\n";
  }
  listing += "EMPTY.TXT         7  01-02-95\r\n";
  return listing;
}

// The name layout is the PCBoard output with columns 1 to 33 given as the name's 12 columns
// and a blank, and the line length cutting the whole line; the same on two threads.
TEST(Layouts, TheNameLayoutIsThePcboardOutputWithTheNameAlone) {
  const std::string listing = Listing();
  const Ran pcboard = RunWith(listing, {}, {"in.dir", "out.bbs", "4000"});
  ASSERT_EQ(pcboard.status, 0);
  for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
    for (const int length : {4000, 255, 63}) {
      SCOPED_TRACE(std::to_string(length) + (threads == Threads::kOne ? ", one" : ", two"));
      const Ran name = RunWith(listing, {"--layout=name"},
                               {"in.dir", "out.bbs", std::to_string(length)}, threads);
      ASSERT_EQ(name.status, 0);
      std::string expected;
      for (const std::string& line : LinesOf(pcboard.output, "\r\n")) {
        std::string shaped = line.substr(0, 12) + " " + line.substr(33);
        shaped.resize(std::min<std::size_t>(shaped.size(), static_cast<std::size_t>(length)));
        while (!shaped.empty() && shaped.back() == ' ') shaped.pop_back();
        expected += shaped + "\r\n";
      }
      EXPECT_EQ(name.output, expected);
      // The console is the run's, whatever the layout.
      const Ran same_length = RunWith(listing, {}, {"in.dir", "out.bbs", std::to_string(length)});
      EXPECT_EQ(name.console, same_length.console);
    }
  }
  // A tail, as Windows hands it over, takes the option from its start.
  MemoryFileSystem files;
  files.SetFile("in.dir", listing);
  CapturedConsole console;
  ASSERT_EQ(RunConversion(CommandLine(" --layout=name in.dir,out.bbs,4000"), console, files), 0);
  EXPECT_EQ(files.Contents("out.bbs"),
            RunWith(listing, {"--layout=name"}, {"in.dir", "out.bbs", "4000"}).output);
  // An entry kept without a description is its name alone.
  const Ran kept = RunWith(listing, {"--layout=name", "--keep-empty"}, {"in.dir", "out.bbs"});
  EXPECT_TRUE(kept.output.ends_with("\r\nEMPTY.TXT\r\n"));
}

// What a run wrote in any layout and with any line ends is an output a run may write again:
// a nightly job that rewrites its own FILES.BBS works whichever importer it is made for.
TEST(Layouts, AnEarlierRunsOutputInAnyLayoutMayBeWrittenAgain) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--layout=name"},
                                                  {"--layout=name", "--lf", "--keep-empty"},
                                                  {"--lf"}}) {
    MemoryFileSystem files;
    files.SetFile("in.dir", Listing());
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"in.dir", "out.bbs"});
    CapturedConsole first, second;
    ASSERT_EQ(RunConversion(CommandLine::FromArguments(arguments), first, files), 0);
    const std::string written = files.Contents("out.bbs");
    EXPECT_EQ(RunConversion(CommandLine::FromArguments(arguments), second, files), 0)
        << options.front();
    EXPECT_EQ(files.Contents("out.bbs"), written);
  }
}

TEST(Layouts, LineEndsOfLfAloneAreTheOnlyDifference) {
  const std::string listing = Listing();
  for (const Threads threads : {Threads::kOne, Threads::kTwo}) {
    const Ran crlf = RunWith(listing, {}, {"in.dir", "out.bbs"}, threads);
    const Ran lf = RunWith(listing, {"--lf"}, {"in.dir", "out.bbs"}, threads);
    ASSERT_EQ(lf.status, 0);
    std::string expected;
    for (const std::string& line : LinesOf(crlf.output, "\r\n")) expected += line + "\n";
    EXPECT_EQ(lf.output, expected);
    EXPECT_EQ(lf.console, crlf.console);
  }
}

// Each preset is the layout, the line ends and the length it names, and a line length given
// beside it wins; a layout or line end given beside it wins too.
TEST(Layouts, EachImporterSetsWhatItReads) {
  const std::string listing = Listing();
  ASSERT_EQ(Importers().size(), 8u);
  for (const Importer& importer : Importers()) {
    SCOPED_TRACE(std::string(importer.name));
    std::vector<std::string> spelled = {importer.layout == Layout::kName ? "--layout=name"
                                                                         : "--layout=pcboard"};
    if (importer.lf) spelled.push_back("--lf");
    const std::string length = std::to_string(importer.line_length);
    const std::string preset = "--for=" + std::string(importer.name);
    EXPECT_EQ(RunWith(listing, {preset}, {"in.dir", "out.bbs"}).output,
              RunWith(listing, spelled, {"in.dir", "out.bbs", length}).output);
    spelled.erase(spelled.begin());
    spelled.insert(spelled.begin(), "--layout=pcboard");
    EXPECT_EQ(RunWith(listing, {preset, "--layout=pcboard"}, {"in.dir", "out.bbs", "80"}).output,
              RunWith(listing, spelled, {"in.dir", "out.bbs", "80"}).output);
  }
  EXPECT_EQ(FindImporter("wwiv")->lf, true);  // on this system WWIV reads text files as bytes
  EXPECT_EQ(FindImporter("mystic")->line_length, 63);
  EXPECT_EQ(FindImporter("nobody"), nullptr);
}

TEST(Layouts, AnUnknownImporterOrLayoutIsAUsageError) {
  const std::string listing = Listing();
  const struct {
    const char* option;
    const char* told;
  } cases[] = {
      {"--for=pcb",
       "brevor: unknown importer 'pcb' (known: synchronet, synchronet-c, wwiv, mbse, "
       "mystic, renegade, maximus, enigma; --for=list shows them)\n"},
      {"--layout=files", "brevor: unknown layout 'files' (known: pcboard, name)\n"},
      {"--layout=", "brevor: unknown layout '' (known: pcboard, name)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // A slip is refused however many good ones come after it.
    const Ran ran =
        RunWith(listing, {c.option, "--for=mystic", "--layout=name"}, {"in.dir", "out.bbs"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.told,
              std::string(c.told) + "brevor: Try 'brevor --help' for more information.\n");
    EXPECT_EQ(ran.output, "") << "a file was written";
    EXPECT_TRUE(ran.console.ends_with("Syntax:  BREVOR input output [linelength]\r\n"));
  }
  const Ran list = RunWith(listing, {"--for=list", "--for=mystic"}, {"in.dir", "out.bbs"});
  EXPECT_EQ(list.status, 0);
  EXPECT_TRUE(list.console.starts_with("What --for=NAME sets, and for what:\n"));
  for (const Importer& importer : Importers()) {
    EXPECT_NE(list.console.find("  --for=" + std::string(importer.name) + " "), std::string::npos)
        << importer.name;
  }
}

// A check for an importer tells what it would cut of the lines written and the names it
// would refuse; nothing of it for another importer, or without one.
TEST(Layouts, ACheckForAnImporterTellsWhatItWouldCutOrRefuse) {
  char lines[3][160];
  std::snprintf(lines[0], sizeof lines[0], "%-12s%9s  01-02-95  %s\r\n", "A&B.ZIP", "12",
                "A short one");
  std::snprintf(lines[1], sizeof lines[1], "%-12s%9s  01-02-95  %s\r\n", "LONG.ZIP", "12",
                "This description is long enough to pass the fifty");
  std::snprintf(lines[2], sizeof lines[2], "%31s| %s\r\n", "", "five characters of it");
  const std::string listing = std::string(lines[0]) + lines[1] + lines[2];
  const struct {
    const char* importer;
    std::string typed;
    int status;
  } cases[] = {
      {"--for=synchronet", "in.dir:1: name refused: " + std::string(lines[0]).substr(0, 44) + "\n",
       1},
      {"--for=wwiv", "in.dir:2: importer cuts: " + std::string(lines[1]).substr(0, 60) + "\n", 1},
      {"--for=mystic", "", 0},
      {"--layout=name", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.importer);
    const Ran ran = RunWith(listing, {"--check", c.importer}, {"in.dir"});
    EXPECT_EQ(ran.status, c.status);
    std::string findings;  // the lines "in.dir:LINE: ...", without the summary
    for (const std::string& line : LinesOf(ran.console, "\n")) {
      if (line.size() > 7 && line.starts_with("in.dir:") && line[7] >= '0' && line[7] <= '9') {
        findings += line + "\n";
      }
    }
    EXPECT_EQ(findings, c.typed);
  }
}

}  // namespace
}  // namespace brevor
