// The number and colour forms of the preset text. Decimals are rounded here from the
// float's exact binary value with integer arithmetic, so every platform writes the
// same digits (C libraries differ in how printf rounds).

#include "core/preset/cmxp.h"

#include <bit>
#include <cmath>

namespace caelumix {

namespace {

// m * 2^shift in decimal, for the large whole floats (at most 2^128).
std::string big_decimal(std::uint64_t m, int shift) {
  // Little-endian limbs of nine decimal digits.
  std::vector<std::uint32_t> limbs{static_cast<std::uint32_t>(m % 1'000'000'000),
                                   static_cast<std::uint32_t>(m / 1'000'000'000)};
  while (shift > 0) {
    const int step = shift < 29 ? shift : 29;  // keeps limb * 2^step below 2^64
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      std::uint64_t v = (static_cast<std::uint64_t>(limb) << step) + carry;
      limb = static_cast<std::uint32_t>(v % 1'000'000'000);
      carry = v / 1'000'000'000;
    }
    while (carry > 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry % 1'000'000'000));
      carry /= 1'000'000'000;
    }
    shift -= step;
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  std::string text = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    std::string part = std::to_string(limbs[i]);
    text.append(9 - part.size(), '0');
    text += part;
  }
  return text;
}

}  // namespace

std::string format_number(float x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == std::trunc(x) && std::fabs(x) < 1e9f) return std::to_string(static_cast<long long>(x));

  // x = m * 2^e exactly.
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  const std::uint64_t fraction = bits & 0x7fffff;
  const std::uint64_t m = biased == 0 ? fraction : (fraction | 0x800000);
  const int e = (biased == 0 ? 1 : biased) - 150;
  std::string sign = negative ? "-" : "";
  if (e >= 0) return sign + big_decimal(m, e);  // a whole number of 1e9 or more

  // Ten-thousandths: m * 10^4 / 2^k rounded to nearest, ties to even. m * 10^4 < 2^38.
  const int k = -e;
  const std::uint64_t scaled = m * 10000;
  std::uint64_t q = 0;
  if (k < 40) {
    q = scaled >> k;
    const std::uint64_t r = scaled & ((std::uint64_t{1} << k) - 1);
    const std::uint64_t half = std::uint64_t{1} << (k - 1);
    if (r > half || (r == half && (q & 1) != 0)) ++q;
  }  // else below half of a ten-thousandth: q stays 0
  std::string text = sign + std::to_string(q / 10000);
  if (std::uint64_t frac = q % 10000; frac != 0) {
    std::string digits = std::to_string(frac);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += '.';
    text += digits;
  }
  return text;
}

std::string format_color(const std::array<std::uint8_t, 3>& rgb, float intensity) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text = "#";
  for (std::uint8_t c : rgb) {
    text += HEX[c >> 4];
    text += HEX[c & 15];
  }
  if (intensity != 1.0f) text += ' ' + format_number(intensity);
  return text;
}

}  // namespace caelumix
