// The string operations the rest of the program is written in. Positions count from 1;
// starts and lengths outside a text are clamped, never an error. Read-only results are views
// into their argument; operations that change or join bytes return owned strings.
#ifndef BREVOR_TEXT_FIELD_TEXT_OPS_H_
#define BREVOR_TEXT_FIELD_TEXT_OPS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace brevor {

/// t without its trailing blanks (0x20 only).
std::string_view Clip(std::string_view t);

/// t with a-z made capitals; every other byte unchanged.
std::string Upper(std::string_view t);

/// t without its leading blanks, cut or blank-filled to n bytes (n == -1: Len(t)).
std::string Left(std::string_view t, long n);

/// At most `length` bytes of t from position `start` (negative start counts from the end).
std::string_view Sub(std::string_view t, long start, std::size_t length);

/// Slot number of the first exact match of needle in text, trying every step-th offset from
/// start; 0 when there is none. With step 1 it is the 1-based position.
std::size_t InString(std::string_view needle, std::string_view text, std::size_t step = 1,
                     std::size_t start = 1);

inline std::size_t Len(std::string_view t) {
  return t.size();
}

/// a followed by b.
std::string Concat(std::string_view a, std::string_view b);

/// Joins any number of texts (a & b & c ...).
template <typename... Texts>
std::string Join(const Texts&... parts) {
  std::string out;
  out.reserve((std::string_view(parts).size() + ... + 0));
  (out.append(std::string_view(parts)), ...);
  return out;
}

/// -1, 0 or +1; trailing blanks of either text never count; bytes compare unsigned.
int CompareText(std::string_view a, std::string_view b);

/// True when t is empty or holds blanks only.
bool IsBlank(std::string_view t);

}  // namespace brevor

#endif  // BREVOR_TEXT_FIELD_TEXT_OPS_H_
