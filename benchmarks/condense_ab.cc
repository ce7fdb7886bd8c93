// Times two builds of the condensing engine against each other in one process (see
// condense_ab.sh, which builds it): the same slices, condensed by one build and by the other in
// alternating passes, so that the slow and fast spells of a shared machine fall on both alike.
//
//   condense_ab LISTING [SLICES [ROUNDS]]
//
// prints, last, `a_ns=A b_ns=B ratio=R`: the lowest time per slice of each over the rounds, and
// R, the median over the rounds of the round's B / A. SLICES (30000) bounds how many of the
// listing's description slices are taken: few enough that they stay in the caches, so that neither
// build waits on a memory shared with other machines.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern "C" std::size_t brevor_ab_pass_a(const char* slices, std::size_t count);
extern "C" std::size_t brevor_ab_pass_b(const char* slices, std::size_t count);

namespace {

constexpr std::size_t kSlice = 50;  // columns 34 to 83 of a line, as the listing reader takes

// The listing's description slices that are not blank, kSlice bytes each, one after another.
std::string Slices(const std::string& bytes, std::size_t most, std::size_t& count) {
  std::string slices;
  count = 0;
  std::size_t start = 0;
  while (start < bytes.size() && count < most) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string slice(line.size() > 33 ? line.substr(33, kSlice) : std::string_view());
    slice.resize(kSlice, ' ');
    if (slice.find_first_not_of(' ') == std::string::npos) continue;
    slices += slice;
    ++count;
  }
  return slices;
}

double Time(std::size_t (*pass)(const char*, std::size_t), const std::string& slices,
            std::size_t count, std::size_t& lengths) {
  const auto start = std::chrono::steady_clock::now();
  lengths = pass(slices.data(), count);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: condense_ab LISTING [SLICES [ROUNDS]]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t most = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 30000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 200;
  std::size_t count = 0;
  const std::string slices = Slices(bytes, most, count);
  if (count == 0 || rounds < 1) {
    std::fprintf(stderr, "condense_ab: no description slices in %s, or no rounds\n", argv[1]);
    return 1;
  }
  std::size_t lengths_a = 0;
  std::size_t lengths_b = 0;
  Time(brevor_ab_pass_a, slices, count, lengths_a);  // both warm the caches first
  Time(brevor_ab_pass_b, slices, count, lengths_b);
  double best_a = 1e300;
  double best_b = 1e300;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    // Each goes first every other round.
    double a = 0;
    double b = 0;
    if (round % 2 == 0) {
      a = Time(brevor_ab_pass_a, slices, count, lengths_a);
      b = Time(brevor_ab_pass_b, slices, count, lengths_b);
    } else {
      b = Time(brevor_ab_pass_b, slices, count, lengths_b);
      a = Time(brevor_ab_pass_a, slices, count, lengths_a);
    }
    best_a = std::min(best_a, a);
    best_b = std::min(best_b, b);
    ratios.push_back(b / a);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  const double ratio = ratios[ratios.size() / 2];
  std::printf("%zu slices, %d rounds\n", count, rounds);
  if (lengths_a != lengths_b) {
    std::printf("the two builds condense these slices differently (lengths %zu and %zu)\n",
                lengths_a, lengths_b);
  }
  std::printf("a_ns=%.2f b_ns=%.2f ratio=%.4f\n", best_a, best_b, ratio);
  return 0;
}
