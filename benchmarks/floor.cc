// The I/O a conversion run cannot do without, and as little else as can be: the yardstick the
// program's time is measured against. Same command line as brevor:
//
//   brevor_floor input output [linelength]
//
// It reads the input through a read-ahead buffer of the size the program uses, writes one
// meter line to standard output after every input line (bar and percentage worked out in
// integers) and one line to the output file for every entry that has a description: columns 1
// to 33 of its entry line and the slices (columns 34 to 83) of its lines, clipped and joined
// by a blank, cut at the line length. Lines end with CR LF or an LF alone. It does not
// condense, expand tabs, handle end marks or type the banner: the difference from brevor is
// the program's own computing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kReadAhead = 256 * 1024;  // as the program's text files
constexpr std::size_t kRecord = 255;
constexpr std::size_t kKept = 33;

struct Floor {
  int out = -1;
  std::int64_t out_size = 0;
  std::size_t line_length = 255;
  std::int64_t total = 0;
  std::int64_t done = 0;
  char pending[4000 + 64];       // the entry being joined
  std::size_t pending_size = 0;  // 0: none
  bool pieces = false;
  char meter[64];

  // The decimal digits of n at `at`; returns the end.
  static char* Digits(char* at, std::int64_t n) {
    char digits[24];
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (k > 0) *at++ = digits[--k];
    return at;
  }

  void Meter() {
    const auto bar = static_cast<std::size_t>(total ? 50 * done / total : 0);
    std::memset(meter, '\xB1', bar);
    char* end = meter + bar;
    *end++ = ' ';
    end = Digits(end, total ? 100 * done / total : 0);
    *end++ = '%';
    *end++ = '\r';
    if (::write(STDOUT_FILENO, meter, static_cast<std::size_t>(end - meter)) < 0) {
      // a console that is gone costs nothing more
    }
  }

  void Flush() {
    if (pending_size == 0 || !pieces) return;
    std::size_t end = pending_size;
    while (end > 0 && pending[end - 1] == ' ') --end;
    pending[end++] = '\r';
    pending[end++] = '\n';
    if (::pwrite(out, pending, end, out_size) != static_cast<ssize_t>(end)) std::exit(1);
    out_size += static_cast<std::int64_t>(end);
  }

  void Line(const char* text, std::size_t size) {
    if (size > kRecord) size = kRecord;
    std::size_t blank = 0;
    while (blank < size && text[blank] == ' ') ++blank;
    if (blank == size) return;
    if (std::memchr(text, '.', size < 12 ? size : 12) != nullptr) {
      Flush();
      const std::size_t kept = size < kKept ? size : kKept;
      std::memcpy(pending, text, kept);
      std::memset(pending + kept, ' ', kKept - kept);
      pending_size = kKept;
      pieces = false;
    }
    if (pending_size == 0 || size <= kKept) return;
    std::size_t from = kKept, to = size < kKept + 50 ? size : kKept + 50;
    while (from < to && text[from] == ' ') ++from;
    while (to > from && text[to - 1] == ' ') --to;
    if (from == to || pending_size >= line_length) return;
    if (pieces) pending[pending_size++] = ' ';
    std::memcpy(pending + pending_size, text + from, to - from);
    pending_size += to - from;
    if (pending_size > line_length) pending_size = line_length;
    pieces = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  Floor floor;
  if (argc > 3) floor.line_length = std::strtoul(argv[3], nullptr, 10);
  if (floor.line_length > 4000) floor.line_length = 4000;
  const int in = ::open(argv[1], O_RDONLY);
  floor.out = ::open(argv[2], O_RDWR | O_CREAT | O_TRUNC, 0666);
  struct stat st;
  if (in < 0 || floor.out < 0 || ::fstat(in, &st) != 0) return 1;
  floor.total = st.st_size;
  std::string buffer(kReadAhead, '\0');
  std::size_t start = 0, end = 0;
  while (true) {
    const char* lf =
        static_cast<const char*>(std::memchr(buffer.data() + start, '\n', end - start));
    if (lf == nullptr) {
      // Refill from the start of the line.
      std::memmove(buffer.data(), buffer.data() + start, end - start);
      end -= start;
      start = 0;
      const ssize_t n = ::read(in, buffer.data() + end, buffer.size() - end);
      if (n > 0) {
        end += static_cast<std::size_t>(n);
        continue;
      }
      if (end == 0) break;
      // A last line without its end.
      floor.done += static_cast<std::int64_t>(end);
      floor.Meter();
      floor.Line(buffer.data(), end);
      break;
    }
    const auto length = static_cast<std::size_t>(lf - (buffer.data() + start));
    const std::size_t text = length > 0 && buffer[start + length - 1] == '\r' ? length - 1 : length;
    floor.done += static_cast<std::int64_t>(length + 1);
    floor.Meter();
    floor.Line(buffer.data() + start, text);
    start += length + 1;
  }
  floor.Flush();
  const int n =
      std::snprintf(floor.meter, sizeof floor.meter, "%lld%%%53s\r",
                    static_cast<long long>(floor.total ? 100 * floor.done / floor.total : 0), "");
  if (::write(STDOUT_FILENO, floor.meter, static_cast<std::size_t>(n)) < 0) return 0;
  return 0;
}
