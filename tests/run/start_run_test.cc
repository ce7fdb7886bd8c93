#include "run/start_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
  std::unique_ptr<RunState> run = std::make_unique<RunState>(console, files);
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
      {" --help ,", "brevor: missing output file name after '--help'\n" + std::string(kTry)},
      {" --help,", "brevor: missing output file name after '--help'\n" + std::string(kTry)},
      {" ,--help", "brevor: missing output file name after '--help'\n" + std::string(kTry)},
      {" -V,", "brevor: missing output file name after '-V'\n" + std::string(kTry)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tail '" + std::string(c.tail) + "'");
    const auto s = Start(c.tail);
    EXPECT_EQ(s->outcome, StartOutcome::kUsage);
    EXPECT_EQ(s->console.bytes(), std::string(kBanner) + std::string(kUsage));
    EXPECT_EQ(s->console.failures(), c.told);
  }
}

// A lone help or version word is answered and the run ends well; beside another word it is a
// file name like any other. They end their lines as the platform's own tools do: LF here.
TEST(StartRun, HelpAndVersionWhenAskedAlone) {
  for (std::string_view tail : {" --help", " -h", " -?", " /?", " \"--help\""}) {
    const auto s = Start(tail);
    EXPECT_EQ(s->outcome, StartOutcome::kAnswered) << tail;
    const std::string& typed = s->console.bytes();
    EXPECT_TRUE(typed.starts_with("Brevor " + std::string(ProgramVersion()) +
                                  "\nThe Brevor PCBoard DIR to FILES.BBS convertor\n" +
                                  std::string(30, ' ') +
                                  "\nSyntax:  BREVOR input output [linelength]\n"))
        << tail;
    EXPECT_NE(typed.find("\nExit status: 0 "), std::string::npos) << tail;
    EXPECT_TRUE(typed.ends_with("man brevor\n")) << tail;
    EXPECT_EQ(typed.find('\r'), std::string::npos) << tail;
    EXPECT_EQ(s->console.failures(), "") << tail;
  }
  for (std::string_view tail : {" --version", " -V"}) {
    const auto s = Start(tail);
    EXPECT_EQ(s->outcome, StartOutcome::kAnswered) << tail;
    EXPECT_EQ(s->console.bytes(), "brevor " + std::string(ProgramVersion()) + "\n") << tail;
  }
  EXPECT_EQ(std::string(kBanner), "Brevor " + std::string(ProgramVersion()) +
                                      "\r\nThe Brevor PCBoard DIR to FILES.BBS convertor\r\n");
  const auto named = Start(" --help out.bbs");
  EXPECT_EQ(named->outcome, StartOutcome::kGoOn);
  EXPECT_EQ(named->run->InputOpenName, "--help");
  const auto numbered = Start(" --version 80");
  EXPECT_EQ(numbered->outcome, StartOutcome::kGoOn);
  EXPECT_EQ(numbered->run->InputOpenName, "--version");
}

TEST(StartRun, AnnouncesUpperCasedNamesAndKeepsTheTypedOnes) {
  const auto s = Start(" dir1 out.bbs");
  EXPECT_TRUE(s->go_on);
  EXPECT_EQ(s->console.bytes(), std::string(kBanner) + "Converting DIR1 to OUT.BBS.\r\n");
  EXPECT_EQ(s->run->InputOpenName, "dir1");
  EXPECT_EQ(s->run->OutputOpenName, "out.bbs");

  // Shown clipped; opened as typed, its blanks included.
  const auto quoted = Start(" \"my dir \" Out");
  EXPECT_EQ(quoted->run->InputName.view(), "MY DIR");
  EXPECT_EQ(quoted->run->InputOpenName, "my dir ");
}

TEST(StartRun, ShownNamesKeep63Characters) {
  const std::string name(70, 'n');
  const auto s = Start(" " + name + " out");
  EXPECT_EQ(s->run->InputName.view(), std::string(63, 'N'));
  EXPECT_EQ(s->run->InputOpenName, name);  // the file is still the one named
  EXPECT_EQ(s->console.bytes(),
            std::string(kBanner) + "Converting " + std::string(63, 'N') + " to OUT.\r\n");
}

TEST(StartRun, LineLength) {
  struct Case {
    std::string_view parameter;
    std::int32_t want;
  };
  const Case cases[] = {
      {"", 255},
      {"100", 100},
      {"60", 60},
      {"59", 80},
      {"0", 80},
      {"-5", 80},
      {"abc", 80},
      {"72.9", 72},
      {"4000", 4000},
      {"4001", 4000},
      {"99999999999999999999999", 4000},
      {"1e999999", 4000},
      {"-1e999999", 80},
      {"-0", 80},
      {".", 80},
      {"+", 80},
      {"e5", 80},
      {"1e3", 1000},
      {"2D2", 200},
      {"59.99999999999999", 60},  // short of 60 only by rounding noise
      {"59.9999999999999", 80},
      {"3999.99999999999999", 4000},
      {"1234567890123456789012345678901234567890", 4000},
      {"0000000000000000000000000000000000000100", 100},
      {"00000000000000000000000000000000000000100", 80},  // the number runs past 40
      {"\"\"", 255},
  };
  for (const Case& c : cases) {
    const std::string tail =
        c.parameter == "\"\"" ? " in out \"\"" : " in out " + std::string(c.parameter);
    const auto s = Start(tail);
    EXPECT_EQ(s->run->entries.LineLength, c.want) << "parameter '" << c.parameter << "'";
  }
}

TEST(StartRun, LineLengthNumberStartingAfterColumn40) {
  const auto s = Start(" in out \"" + std::string(39, ' ') + "99\"");
  EXPECT_EQ(s->run->entries.LineLength, 80);  // only "9" is seen
  const auto tab = Start(" in out \"\t100\"");
  EXPECT_EQ(tab->run->entries.LineLength, 100);
}

}  // namespace
}  // namespace brevor
