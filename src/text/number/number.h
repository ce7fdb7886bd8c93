// The conversions between text, reals and integers that the run start and the progress meter
// rest on, and the near-equality test two of them use.
#ifndef BREVOR_TEXT_NUMBER_NUMBER_H_
#define BREVOR_TEXT_NUMBER_NUMBER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "text/number/real.h"

namespace brevor {

/// p and q differ by nothing, or by less than about one part in 2^50 of the larger.
bool NearlyEqual(Real p, Real q);

/// The number at the start of t (first 40 characters), or 0.
Real TextToNumber(std::string_view t);

/// Whether TextToNumber takes all of t as its number: the white space it skips, a sign, digits
/// with at most one point (one digit at least), an exponent, then nothing but blanks, within
/// the characters it looks at. "72.9", " 61 " and "1e3" are; "8o", "1e", "72,5" and "." are not.
bool IsWholeNumber(std::string_view t);

/// x toward zero, except that a value short of the next integer only by rounding noise gives
/// that integer. The result is 32 bits wide (the "long" of the DOS-family platform the
/// program comes from), not a C++ long: values beyond the 32-bit range saturate.
std::int32_t ToLong(Real x);

/// x truncated toward zero.
Real IntegerPart(Real x);

/// a / b rounded toward zero, or 0 when b is (nearly) zero.
Real Divide(Real a, Real b);

/// x in decimal with at most 14 significant digits.
std::string FormatNumber(Real x);

}  // namespace brevor

#endif  // BREVOR_TEXT_NUMBER_NUMBER_H_
