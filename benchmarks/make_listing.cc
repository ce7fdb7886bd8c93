// Writes a synthetic PCBoard DIR listing of exactly LINES lines to standard output, the same
// bytes for the same SEED on every machine: a header, then file entries of one entry line
// and up to four continuation lines each, now and then a section header or a blank line.
// Descriptions are drawn from words and phrases a shareware listing holds, many of them ones
// the condensing rules act on, in mixed case; some lines run past column 83.
//
//   make_listing LINES [SEED] > listing.dir
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

// Description picks an entry by index, the remainder of a random number divided by the table's
// size, so adding, removing or reordering entries changes the listing a given seed produces. An
// entry may be a whole phrase, and " / " brings blanks of its own: between two other picks it ends
// up with two blanks on each side.
constexpr std::string_view kWords[] = {"utility",
                                       "program",
                                       "tool",
                                       "for",
                                       "the",
                                       "and",
                                       "to",
                                       "of",
                                       "in",
                                       "with",
                                       "your",
                                       "you",
                                       "all",
                                       "from",
                                       "by",
                                       "is",
                                       "it",
                                       "files",
                                       "file",
                                       "disk",
                                       "data",
                                       "fast",
                                       "small",
                                       "new",
                                       "update",
                                       "release",
                                       "version",
                                       "Version",
                                       "v1.0",
                                       "v2.1",
                                       "v3.11",
                                       "requires",
                                       "required",
                                       "VGA",
                                       "EGA",
                                       "mouse",
                                       "386",
                                       "486",
                                       "memory",
                                       "hard",
                                       "drive",
                                       "shareware",
                                       "freeware",
                                       "registered",
                                       "great",
                                       "excellent",
                                       "awesome",
                                       "incredible",
                                       "powerful",
                                       "nifty",
                                       "handy",
                                       "best",
                                       "easy to use",
                                       "very easy to use",
                                       "just another",
                                       "more than just another",
                                       "utility that will let",
                                       "that will",
                                       "which",
                                       "they are",
                                       "it is",
                                       "lets you",
                                       "Copyright",
                                       "(C) Copyright",
                                       "written for",
                                       "PCBoard BBS",
                                       "door",
                                       "sysop",
                                       "callers",
                                       "there is",
                                       "demonstration",
                                       "information",
                                       "January",
                                       "February",
                                       "April",
                                       "August",
                                       "September",
                                       "October",
                                       "November",
                                       "December",
                                       "Monday",
                                       "Friday",
                                       "Sunday",
                                       "this is",
                                       "a",
                                       "an",
                                       "5 star winner",
                                       "in a series of",
                                       "loaded with extras",
                                       "hard drive required",
                                       "supposed to be good",
                                       "Microsoft Windows",
                                       "MS-Windows",
                                       "Windows 3.1",
                                       "Windows NT",
                                       "Windows 95",
                                       "for Windows",
                                       "Windows program",
                                       "one",
                                       "two",
                                       "three",
                                       "seven",
                                       "first",
                                       "second",
                                       "fifth",
                                       "1 of 3",
                                       "2 of 3",
                                       "Part",
                                       "includes",
                                       "that comes with",
                                       "must have",
                                       "--",
                                       "...",
                                       "!!!",
                                       "( beta )",
                                       "[ new ]",
                                       " / ",
                                       "-",
                                       ",",
                                       ".",
                                       "!",
                                       ":",
                                       "DOS",
                                       "OS/2",
                                       "archiver",
                                       "games",
                                       "collection",
                                       "viewer",
                                       "editor",
                                       "mail",
                                       "reader",
                                       "offline",
                                       "QWK",
                                       "ANSI",
                                       "art",
                                       "pack",
                                       "menu",
                                       "system",
                                       "BBS",
                                       "list",
                                       "manager",
                                       "source",
                                       "code"};
// Each is four characters with its dot, matching the four-character field in EntryLine, where a
// longer one would be cut. The dot falls within the first 12 columns, which is where the floor
// benchmark looks for one to recognise an entry line.
constexpr std::string_view kExtensions[] = {".ZIP", ".ARJ", ".LZH", ".EXE", ".TXT", ".ZOO"};

// All draws come from one generator, so the text depends on their number and order as well as on
// the seed: one more call of Below shifts everything made after it.
class Maker {
 public:
  explicit Maker(std::uint32_t seed) : random_(seed) {}

  // Gives 0 to n - 1; n must not be 0. The C++ standard fixes the number sequence of mt19937 but
  // not the algorithm of its distribution classes, so a plain remainder keeps the result
  // independent of the library. The slight lean toward small values is negligible for the ranges
  // used here.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

  // A run of description words of about `length` characters, in one letter case style.
  std::string Description(std::size_t length) {
    // One style holds for the whole description: 0 makes it all upper case, 1 all lower, 2 raises
    // scattered letters, and 3 to 9 leave the words as the table has them.
    const std::uint32_t style = Below(10);  // mostly as written, sometimes all upper or lower
    std::string text;
    // The length is a minimum, since the last pick is added whole. The longest phrase has 22
    // characters, so a request for 20 can return up to 42: 19 so far, a blank and the phrase.
    while (text.size() < length) {
      if (!text.empty()) text.push_back(' ');
      text += kWords[Below(std::size(kWords))];
    }
    for (char& c : text) {
      if (style == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
      if (style == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
      // In style 2 a number is drawn for every character, blanks and digits included, because the
      // draw stands before the letter test. Swapping the two conditions would change all later
      // output for the seed. About one lower-case letter in seven is raised.
      if (style == 2 && Below(7) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    return text;
  }

  // Builds the fixed columns the readers count on: a name of 12, then 21 for size and date, so
  // that the description starts at column 34.
  std::string EntryLine(std::uint64_t serial) {
    char start[64];
    // One letter, six digits and the extension make 11 characters. Serial 7 gives digits 000007,
    // and the remainder keeps them at six after a million entries. The temporary string supplies
    // the terminating NUL that %s may look for and lives until the call returns.
    std::snprintf(start, sizeof start, "%c%06llu%-4.4s", static_cast<char>('A' + Below(26)),
                  static_cast<unsigned long long>(serial % 1000000),
                  std::string(kExtensions[Below(std::size(kExtensions))]).c_str());
    std::string line(start);
    line.resize(12, ' ');
    char size_date[32];
    // The widths add up to 21: nine for the size, two blanks, eight for the date, two blanks.
    // Sizes run from 100 to 2,000,099 and so fit their field; days stop at 28, which every month
    // has.
    std::snprintf(size_date, sizeof size_date, "%9u  %02u-%02u-%02u  ", 100 + Below(2000000),
                  1 + Below(12), 1 + Below(28), 90 + Below(10));
    // The requested length is 20 to 64, while columns 34 to 83 hold 50 characters, so any request
    // above 50 runs past column 83.
    return line + size_date + Description(20 + Below(45));
  }

  // The 31 blanks, the bar and one blank fill 33 columns, lining the text up with the description
  // of the entry line and leaving no dot in the first 12 columns. The inner draw picks the range
  // first: one line in eight asks for 10 to 99 characters, the others for 10 to 57.
  std::string ContinuationLine() {
    return std::string(31, ' ') + "| " + Description(10 + Below(Below(8) == 0 ? 90 : 48));
  }

 private:
  std::mt19937 random_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_listing LINES [SEED] > listing.dir\n");
    return 2;
  }
  // Text that is not a number reads as 0, and the output is then empty.
  const std::uint64_t lines = std::strtoull(argv[1], nullptr, 10);
  Maker maker(argc == 3 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1);
  std::string out;
  std::uint64_t written = 0;
  std::uint64_t serial = 0;
  // Every line goes through here, so this one test keeps the count exact, even in the middle of an
  // entry or the header: LINES of 2 gives just the first two header lines. The limit does not
  // affect the draws, so with the same seed a shorter listing is the beginning of a longer one.
  const auto put = [&](const std::string& line) {
    if (written == lines) return;
    out += line;
    out += "\r\n";
    ++written;
    // Writing out at 1 MiB keeps memory bounded however many lines are asked for.
    if (out.size() >= (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  };
  for (const char* header :
       {"SYNTHETIC BOARD - File Area 1", "Name           Size      Date    Description",
        "============ ========  ========  ========================"}) {
    put(header);
  }
  // Each pass puts at least one line, so the loop ends. Of 100 picks, one gives a blank line, one
  // a section header and 98 an entry.
  while (written < lines) {
    const std::uint32_t pick = maker.Below(100);
    if (pick == 0) {
      put("");
    } else if (pick == 1) {
      put("-------- " + maker.Description(30) + " --------");  // a section header
    } else {
      put(maker.EntryLine(serial++));
      // The count is drawn once, before the first continuation line: 0 to 4.
      for (std::uint32_t k = maker.Below(5); k > 0; --k) put(maker.ContinuationLine());
    }
  }
  // Writes the remainder that never reached 1 MiB, which for a small listing is all of it.
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Flushing here, before the exit status is chosen, lets a failure to write out what stdio still
  // holds end in status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
