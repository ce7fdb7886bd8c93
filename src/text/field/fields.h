// Fixed-capacity text fields: the records, queue element and file names of a run.
#ifndef BREVOR_TEXT_FIELD_FIELDS_H_
#define BREVOR_TEXT_FIELD_FIELDS_H_

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace brevor {

/// A field that always holds exactly N bytes; shorter values are filled with blanks.
template <std::size_t N>
class PaddedString {
 public:
  static constexpr std::size_t kCapacity = N;

  PaddedString() { bytes_.fill(' '); }

  /// The whole field, trailing blanks included.
  std::string_view view() const { return {bytes_.data(), N}; }
  operator std::string_view() const { return view(); }

  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }

 private:
  std::array<char, N> bytes_;
};

/// A field of capacity N holding at most N - 1 characters before a NUL.
template <std::size_t N>
class TerminatedString {
 public:
  static constexpr std::size_t kCapacity = N;

  TerminatedString() { bytes_.fill('\0'); }

  /// The bytes before the first NUL.
  std::string_view view() const { return {bytes_.data(), ::strnlen(bytes_.data(), N)}; }
  operator std::string_view() const { return view(); }

  char* data() { return bytes_.data(); }

 private:
  std::array<char, N> bytes_;
};

/// Stores t into the field: cut at N bytes or filled with blanks. t may refer to the field
/// itself (the copy is an overlap-safe move).
template <std::size_t N>
void AssignPadded(PaddedString<N>& field, std::string_view t) {
  const std::size_t n = t.size() < N ? t.size() : N;
  if (n != 0) std::memmove(field.data(), t.data(), n);
  std::memset(field.data() + n, ' ', N - n);
}

/// Stores at most N - 1 bytes of t followed by a NUL. t may refer to the field itself.
template <std::size_t N>
void AssignTerminated(TerminatedString<N>& field, std::string_view t) {
  const std::size_t n = t.size() < N - 1 ? t.size() : N - 1;
  if (n != 0) std::memmove(field.data(), t.data(), n);
  field.data()[n] = '\0';
}

}  // namespace brevor

#endif  // BREVOR_TEXT_FIELD_FIELDS_H_
