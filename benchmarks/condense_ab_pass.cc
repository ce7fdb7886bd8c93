// One pass of condense_ab over its slices, compiled once for each build it compares: the build's
// namespace and this function's name are renamed on the command line (condense_ab.sh), so that
// both builds live in one program. Each slice is taken as the listing reader takes it: copied
// into a field of its own, the rest of the field blank.
#include <cstddef>
#include <string_view>

#include "condense/condense.h"
#include "testing/captured_console.h"
#include "text/console/console.h"
#include "text/field/text_ops.h"

extern "C" std::size_t BREVOR_AB_PASS(const char* slices, std::size_t count) {
  constexpr std::size_t kSlice = 50;
  brevor::CapturedConsole console;
  brevor::DescriptionField field;
  std::size_t lengths = 0;  // what both builds must agree on
  for (std::size_t i = 0; i < count; ++i) {
    brevor::AssignPadded(field, std::string_view(slices + kSlice * i, kSlice));
    lengths += brevor::CondenseDescription(field, console, kSlice);
  }
  return lengths;
}
