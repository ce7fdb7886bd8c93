#include "testing/reference/rewrite.h"

#include <cstddef>
#include <string>

#include "condense/rules/iteration_limits.h"
#include "text/field/text_ops.h"

namespace brevor {
namespace {

// A hit never passes 255: a word haystack is the 255-byte field plus two delimiters (257
// bytes) searched for at least 3 bytes, and the text haystack is the clipped field itself. The
// resume position after a hit can pass it (257 for a word ending the field) and must then give
// the empty text, not wrap; size_t keeps both plain.
constexpr std::string_view kBlank = " ";
constexpr std::string_view kPeriod = ".";

// Position of " " & word & delimiter in the upper-cased " " & desc & delimiter, or 0. The
// added blank in front lets a word at the start of the field match; the added delimiter lets
// a word that ends at the last position match.
std::size_t SearchWord(std::string_view word, std::string_view delimiter,
                       const DescriptionField& desc) {
  return InString(Join(kBlank, word, delimiter), Upper(Join(kBlank, desc.view(), delimiter)));
}

// Keeps the p - 1 bytes before the hit, puts the replacement in, resumes `skip` bytes after
// the hit, and moves the result to the left end of the field.
void CutStep(DescriptionField& desc, std::size_t p, std::string_view replacement,
             std::size_t skip) {
  const std::string_view text = desc.view();
  const std::string joined =
      Join(Sub(text, 1, p - 1), replacement, Sub(text, static_cast<long>(p + skip), Len(text)));
  AssignPadded(desc, Left(joined, -1));
}

// One pass of RemoveWord over the words followed by `delimiter`.
void RemovePass(std::string_view word, std::string_view delimiter, DescriptionField& desc,
                Console& console) {
  std::size_t changes = 0;
  for (;;) {
    const std::size_t p = SearchWord(word, delimiter, desc);
    if (p == 0) return;
    // The haystack's leading blank shifts positions by one: field position p is the word's
    // first byte, so Len(word) + 1 skips the word and the delimiter after it.
    CutStep(desc, p, "", Len(word) + 1);
    if (++changes > kWordPassLimit) {
      TypeRemoveWarning(console, word, desc.view());
      return;
    }
  }
}

// One pass of ReplaceWord. `previous_hit` is shared by both passes of a call.
void ReplacePass(std::string_view word, std::string_view replacement, std::string_view delimiter,
                 std::size_t& previous_hit, DescriptionField& desc, Console& console) {
  std::size_t changes = 0;
  for (;;) {
    const std::size_t p = SearchWord(word, delimiter, desc);
    // The replacement brought the word back where it was (or nothing is found while nothing
    // was before): replacing again would never end.
    if (p == previous_hit) return;
    previous_hit = p;
    if (p == 0) return;
    CutStep(desc, p, replacement, Len(word) + 1);
    if (++changes > kWordPassLimit) {
      TypeReplaceWarning(console, word, replacement, desc.view());
      return;
    }
  }
}

}  // namespace

void RemoveWord(std::string_view word, DescriptionField& desc, Console& console) {
  if (SearchWord(word, kBlank, desc) == 0 && SearchWord(word, kPeriod, desc) == 0) return;
  RemovePass(word, kBlank, desc, console);
  RemovePass(word, kPeriod, desc, console);
}

void ReplaceWord(std::string_view word, std::string_view replacement, DescriptionField& desc,
                 Console& console) {
  if (SearchWord(word, kBlank, desc) == 0 && SearchWord(word, kPeriod, desc) == 0) return;
  std::size_t previous_hit = 0;  // set once: pass 2 starts from where pass 1 left it
  ReplacePass(word, replacement, kBlank, previous_hit, desc, console);
  ReplacePass(word, replacement, kPeriod, previous_hit, desc, console);
}

void ReplaceText(std::string_view text, std::string_view replacement, DescriptionField& desc,
                 Console& console) {
  if (InString(text, Upper(Clip(desc.view()))) == 0) return;
  std::size_t changes = 0;
  for (;;) {
    const std::size_t p = InString(text, Upper(Clip(desc.view())));
    if (p == 0) return;
    CutStep(desc, p, replacement, Len(text));
    if (++changes > kTextLimit) {
      TypeReplaceWarning(console, text, replacement, desc.view());
      return;
    }
  }
}

}  // namespace brevor
