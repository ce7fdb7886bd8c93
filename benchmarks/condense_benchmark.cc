// Time per description slice of CondenseDescription, and of the reference walk, over the
// slices of a listing: BREVOR_BENCH_LISTING names it, else the example listing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "condense/condense.h"
#include "testing/captured_console.h"
#include "testing/reference/condense_reference.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

std::vector<DescriptionField> LoadSlices() {
  const char* named = std::getenv("BREVOR_BENCH_LISTING");
  const std::string path = named != nullptr && *named != '\0' ? named : BREVOR_EXAMPLE_LISTING;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<DescriptionField> slices;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line(bytes.data() + start, end - start);
    start = end + 2;
    DescriptionField slice;
    AssignPadded(slice, Sub(Sub(line, 1, 255), 34, 50));
    if (!IsBlank(slice)) slices.push_back(slice);
  }
  return slices;
}

const std::vector<DescriptionField>& Slices() {
  static const std::vector<DescriptionField> slices = LoadSlices();
  return slices;
}

template <void (*Condense)(DescriptionField&, Console&)>
void BM_Condense(benchmark::State& state) {
  const std::vector<DescriptionField>& slices = Slices();
  if (slices.empty()) {
    // A listing that is not there, or holds no description, would time nothing at all.
    state.SkipWithError("no description slices: BREVOR_BENCH_LISTING names no listing to read");
    return;
  }
  CapturedConsole console;
  std::size_t done = 0;
  for (auto _ : state) {
    for (const DescriptionField& slice : slices) {
      DescriptionField line = slice;
      Condense(line, console);
      benchmark::DoNotOptimize(line);
    }
    done += slices.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(done));
  state.counters["us_per_slice"] = benchmark::Counter(
      static_cast<double>(done) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["slices"] = static_cast<double>(slices.size());
}

// As the listing reader calls it: a slice of at most 50 bytes.
void Fast(DescriptionField& line, Console& console) {
  CondenseDescription(line, console, 50);
}

BENCHMARK(BM_Condense<Fast>)->Name("CondenseDescription")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Condense<CondenseDescriptionReference>)
    ->Name("CondenseDescriptionReference")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace brevor
