#include "run/start_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "listing/file_output.h"
#include "run/run_state.h"
#include "testing/captured_console.h"
#include "testing/memory_file_system.h"

namespace brevor {
namespace {

constexpr std::string_view kBanner =
    "Brevor 1.0\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\n";
constexpr std::string_view kUsage =
    "                              \r\nSyntax:  BREVOR input output [linelength]\r\n";

struct Started {
  CapturedConsole console;
  MemoryFileSystem files;
  FileOutput output{files};
  std::unique_ptr<RunState> run = std::make_unique<RunState>(console, files, output);
  StartOutcome outcome = StartOutcome::kUsage;
  bool go_on = false;
};

std::unique_ptr<Started> Start(std::string_view tail) {
  auto started = std::make_unique<Started>();
  started->outcome = StartRun(*started->run, CommandLine(tail));
  started->go_on = started->outcome == StartOutcome::kGoOn;
  return started;
}

TEST(StartRun, UsageWhenANameIsMissing) {
  constexpr std::string_view kTry = "brevor: Try 'brevor --help' for more information.\n";
  const std::string no_input = "brevor: missing input file name\n" + std::string(kTry);
  const std::string no_output = "brevor: missing output file name after 'in'\n" + std::string(kTry);
  const struct {
    std::string_view tail;
    std::string told;  // what standard error gets
  } cases[] = {
      {"", no_input},
      {" ", no_input},
      {" in", no_output},
      {" in \"\"", no_output},
      {" \"\" out", no_input},
      {" \" \" out", no_input},
      {" --HELP", "brevor: missing output file name after '--HELP'\n" + std::string(kTry)},
      {" --keep-empty in", no_output},
      {" --keep-empty", no_input},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tail '" + std::string(c.tail) + "'");
    const auto s = Start(c.tail);
    EXPECT_EQ(s->outcome, StartOutcome::kUsage);
    EXPECT_EQ(s->console.bytes(), std::string(kBanner) + std::string(kUsage));
    EXPECT_EQ(s->console.failures(), c.told);
  }
}

// A help or version word is answered and the run ends well, wherever it stands in the tail,
// beside names and commas too. They end their lines as the platform's own tools do: LF here.
TEST(StartRun, HelpAndVersionWhereverTheyStandInTheTail) {
  for (std::string_view tail :
       {" --help", " -h", " -?", " /?", " \"--help\"", " --help out.bbs", " in out -h", " --help,",
        " ,--help", " --check in /?", " --keep-empty in out 80 -?"}) {
    const auto s = Start(tail);
    EXPECT_EQ(s->outcome, StartOutcome::kAnswered) << tail;
    const std::string& typed = s->console.bytes();
    EXPECT_TRUE(
        typed.starts_with("Usage: brevor [OPTION]... INPUT OUTPUT [LINELENGTH]\n"
                          "  or:  brevor --check [OPTION]... INPUT [LINELENGTH]\n"))
        << tail;
    for (std::string_view option : {"\n  --check ", "\n  --keep-empty ", "\n  --help ",
                                    "\n  --version ", "\nExit status: 0 "}) {
      EXPECT_NE(typed.find(option), std::string::npos) << tail << ": " << option;
    }
    EXPECT_TRUE(typed.ends_with("man brevor\n")) << tail;
    EXPECT_EQ(typed.find('\r'), std::string::npos) << tail;
    EXPECT_EQ(s->console.failures(), "") << tail;
  }
  for (std::string_view tail : {" --version", " -V", " -V,", " --version 80", " in out -V"}) {
    const auto s = Start(tail);
    EXPECT_EQ(s->outcome, StartOutcome::kAnswered) << tail;
    std::vector<std::string> lines;
    std::string_view typed = s->console.bytes();
    for (std::size_t end; (end = typed.find('\n')) != std::string_view::npos;) {
      lines.emplace_back(typed.substr(0, end));
      typed.remove_prefix(end + 1);
    }
    EXPECT_EQ(typed, "") << tail << ": the last line ends with its line end";
    ASSERT_EQ(lines.size(), 5u) << tail;
    EXPECT_EQ(lines[0], "brevor " + std::string(ProgramVersion()));
    // The licence's own copyright line.
    EXPECT_TRUE(lines[1].starts_with("Copyright (c) 20") &&
                lines[1].ends_with(" The Brevor authors"))
        << lines[1];
    EXPECT_EQ(lines[2], "License MIT: <https://opensource.org/licenses/MIT>.");
    EXPECT_EQ(lines[4], "There is NO WARRANTY, to the extent permitted by law.");
  }
  EXPECT_EQ(std::string(kBanner), "Brevor " + std::string(ProgramVersion()) +
                                      "\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\n");
  // Any other word is a name, one that begins with '-' too; so is an option word after a name.
  const auto named = Start(" -odd.dir --check");
  EXPECT_EQ(named->outcome, StartOutcome::kGoOn);
  EXPECT_EQ(named->run->input_path, "-odd.dir");
  EXPECT_EQ(named->run->output_path, "--check");
  EXPECT_FALSE(named->run->check);
}

TEST(StartRun, AnnouncesUpperCasedNamesAndKeepsTheTypedOnes) {
  const auto s = Start(" dir1 out.bbs");
  EXPECT_TRUE(s->go_on);
  EXPECT_EQ(s->console.bytes(), std::string(kBanner) + "Converting DIR1 to OUT.BBS.\r\n");
  EXPECT_EQ(s->run->input_path, "dir1");
  EXPECT_EQ(s->run->output_path, "out.bbs");

  // Shown clipped; opened as typed, its blanks included.
  const auto quoted = Start(" \"my dir \" Out");
  EXPECT_EQ(quoted->run->InputName.view(), "MY DIR");
  EXPECT_EQ(quoted->run->input_path, "my dir ");
}

TEST(StartRun, ShownNamesKeep63Characters) {
  const std::string name(70, 'n');
  const auto s = Start(" " + name + " out");
  EXPECT_EQ(s->run->InputName.view(), std::string(63, 'N'));
  EXPECT_EQ(s->run->input_path, name);  // the file is still the one named
  EXPECT_EQ(s->console.bytes(),
            std::string(kBanner) + "Converting " + std::string(63, 'N') + " to OUT.\r\n");
}

// The third word is a number whole, or the run does not start: the usage text, and nothing
// opened. A number the limits change runs, and standard error says so; standard output is the
// same either way.
TEST(StartRun, TheLineLengthIsANumberOrTheRunDoesNotStart) {
  constexpr int kRefused = -1;
  const auto below = [](std::string_view typed) {
    return "brevor: line length " + std::string(typed) + " is below 60; using 80\n";
  };
  const auto above = [](std::string_view typed) {
    return "brevor: line length " + std::string(typed) + " is above 4000; using 4000\n";
  };
  const auto refused = [](std::string_view typed) {
    return "brevor: '" + std::string(typed) +
           "' is not a line length\nbrevor: Try 'brevor --help' for more information.\n";
  };
  const std::string past40 = std::string(39, ' ') + "99";
  struct Case {
    std::string parameter;
    std::int32_t want;  // kRefused: the usage text
    std::string told;
  };
  const Case cases[] = {
      {"", 255, ""},
      {"100", 100, ""},
      {"60", 60, ""},
      {"59", 80, below("59")},
      {"0", 80, below("0")},
      {"-5", 80, below("-5")},
      {"-0", 80, below("-0")},
      {"5.", 80, below("5.")},
      {"72.9", 72, ""},
      {"+80", 80, ""},
      {" 61 ", 61, ""},
      {"\t100", 100, ""},
      {"1e3", 1000, ""},
      {"2D2", 200, ""},
      {"4000", 4000, ""},
      {"4001", 4000, above("4001")},
      {"99999999999999999999999", 4000, above("99999999999999999999999")},
      {"1e999999", 4000, above("1e999999")},
      {"-1e999999", 80, below("-1e999999")},
      {"59.99999999999999", 60, ""},  // short of 60 only by rounding noise
      {"59.9999999999999", 80, below("59.9999999999999")},
      {"3999.99999999999999", 4000, ""},
      {"1234567890123456789012345678901234567890", 4000,
       above("1234567890123456789012345678901234567890")},
      {"0000000000000000000000000000000000000100", 100, ""},
      {"abc", kRefused, refused("abc")},
      {"8o", kRefused, refused("8o")},
      {"249x", kRefused, refused("249x")},
      {"DIR3", kRefused, refused("DIR3")},
      {"1e", kRefused, refused("1e")},
      {"72,5", kRefused, refused("72,5")},
      {"0x50", kRefused, refused("0x50")},
      {".", kRefused, refused(".")},
      {"+", kRefused, refused("+")},
      {"e5", kRefused, refused("e5")},
      {"61\t", kRefused, refused("61\t")},
      {"00000000000000000000000000000000000000100", kRefused,  // the number runs past 40
       refused("00000000000000000000000000000000000000100")},
      {past40, kRefused, refused(past40)},  // only "9" is seen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("parameter '" + c.parameter + "'");
    Started s;
    // As a shell hands it over: a comma or a blank stays in the word, and after "--" a minus
    // sign begins a number, not an option.
    s.outcome = StartRun(*s.run, CommandLine::FromArguments({"--", "in", "out", c.parameter}));
    if (c.want == kRefused) {
      EXPECT_EQ(s.outcome, StartOutcome::kUsage);
      EXPECT_EQ(s.console.bytes(), std::string(kBanner) + std::string(kUsage));
    } else {
      EXPECT_EQ(s.outcome, StartOutcome::kGoOn);
      EXPECT_EQ(s.run->entries.LineLength, c.want);
      EXPECT_EQ(s.console.bytes(), std::string(kBanner) + "Converting IN to OUT.\r\n");
    }
    EXPECT_EQ(s.console.failures(), c.told);
  }
  // A tail is cut at commas first: the 5 is a fourth word, which the run ignores and tells of.
  const auto tail = Start(" in out 72,5");
  EXPECT_EQ(tail->run->entries.LineLength, 72);
  EXPECT_EQ(tail->console.failures(), "brevor: extra operand '5' ignored\n");
  const auto quoted_empty = Start(" in out \"\"");
  EXPECT_EQ(quoted_empty->run->entries.LineLength, 255);
}

// On POSIX an argument that begins with '-' is an option, looked at before anything else; one
// the program does not know, and a lone '-', refuse the run with the usage text (status 2,
// nothing opened). "--" ends the options. Words after the third are told of and ignored.
TEST(StartRun, OptionsAndOperandsAsAShellHandsThemOver) {
  constexpr std::string_view kTry = "brevor: Try 'brevor --help' for more information.\n";
  using Args = std::vector<std::string>;
  const std::string usage = std::string(kBanner) + std::string(kUsage);
  const struct Case {
    Args arguments;
    StartOutcome outcome;
    std::string typed;  // empty: only checked to begin as the help or version does
    std::string told;
    std::string input = {};  // the input's name as opened, when the run goes on
  } cases[] = {
      {{"in", "-o", "out"},
       StartOutcome::kUsage,
       usage,
       "brevor: unknown option '-o'\n" + std::string(kTry)},
      {{"in", "out", "-5"},
       StartOutcome::kUsage,
       usage,
       "brevor: unknown option '-5'\n" + std::string(kTry)},
      {{"--frobnicate"},
       StartOutcome::kUsage,
       usage,
       "brevor: unknown option '--frobnicate'\n" + std::string(kTry)},
      {{"-x", "--help"},
       StartOutcome::kUsage,
       usage,
       "brevor: unknown option '-x'\n" + std::string(kTry)},
      {{"in", "-"},
       StartOutcome::kUsage,
       usage,
       "brevor: '-': the listing and the output must be files\n" + std::string(kTry)},
      {{"-", "out"},
       StartOutcome::kUsage,
       usage,
       "brevor: '-': the listing and the output must be files\n" + std::string(kTry)},
      {{"--", "-", "out"},
       StartOutcome::kUsage,
       usage,
       "brevor: '-': the listing and the output must be files\n" + std::string(kTry)},
      {{"--", "-odd.dir", "out"},
       StartOutcome::kGoOn,
       std::string(kBanner) + "Converting -ODD.DIR to OUT.\r\n",
       "",
       "-odd.dir"},
      {{"in", "--", "-out", "-5"},
       StartOutcome::kGoOn,
       std::string(kBanner) + "Converting IN to -OUT.\r\n",
       "brevor: line length -5 is below 60; using 80\n",
       "in"},
      {{"--", "--help"},
       StartOutcome::kUsage,
       usage,
       "brevor: missing output file name after '--help'\n" + std::string(kTry)},
      {{"in", "out", "80", "DIR4", "DIR5"},
       StartOutcome::kGoOn,
       std::string(kBanner) + "Converting IN to OUT.\r\n",
       "brevor: extra operand 'DIR4' ignored\nbrevor: extra operand 'DIR5' ignored\n",
       "in"},
      {{"in", "-h"}, StartOutcome::kAnswered, "", ""},
      {{"--version", "in", "out"}, StartOutcome::kAnswered, "", ""},
      {{"/?"}, StartOutcome::kAnswered, "", ""},
      {{"--check", "--help"}, StartOutcome::kAnswered, "", ""},
      {{"--keep-empty", "in", "out"},
       StartOutcome::kGoOn,
       std::string(kBanner) + "Converting IN to OUT.\r\n",
       "",
       "in"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.arguments) trace += " '" + a + "'";
    SCOPED_TRACE("arguments" + trace);
    Started s;
    s.outcome = StartRun(*s.run, CommandLine::FromArguments(c.arguments));
    EXPECT_EQ(s.outcome, c.outcome);
    if (c.typed.empty()) {
      EXPECT_TRUE(s.console.bytes().starts_with("Usage: brevor ") ||
                  s.console.bytes().starts_with("brevor " + std::string(ProgramVersion()) + "\n"));
    } else {
      EXPECT_EQ(s.console.bytes(), c.typed);
    }
    EXPECT_EQ(s.console.failures(), c.told);
    if (c.outcome == StartOutcome::kGoOn) {
      EXPECT_EQ(s.run->input_path, c.input);
    }
  }
}

}  // namespace
}  // namespace brevor
