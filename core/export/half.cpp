#include "core/export/half.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace caelumix {

std::uint16_t half_from_f32(float value) {
  if (!std::isfinite(value)) return 0;
  if (value < 0.0f) value = 0.0f;  // a negative zero is not below 0 and keeps its sign
  value = std::min(value, 65504.0f);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
  const std::uint32_t e = (bits >> 23) & 0xFFu;
  const std::uint32_t m = bits & 0x7FFFFFu;
  if (e >= 113) {  // a normal half; the rounding carry may step into the exponent
    return static_cast<std::uint16_t>((((e - 112) << 10) | (m >> 13)) + ((m >> 12) & 1u));
  }
  if (e >= 102) {  // a subnormal half
    const std::uint32_t t = (m | 0x800000u) >> (113 - e);
    return static_cast<std::uint16_t>((t >> 13) + ((t >> 12) & 1u));
  }
  return sign;
}

float f32_from_half(std::uint16_t half) {
  const std::uint32_t sign = std::uint32_t{half & 0x8000u} << 16;
  const std::uint32_t exponent = (half >> 10) & 0x1Fu;
  const std::uint32_t mantissa = half & 0x3FFu;
  if (exponent == 0) {  // zero or subnormal: mantissa * 2^-24, exact in f32
    const float magnitude = static_cast<float>(mantissa) * 0x1p-24f;
    return sign ? -magnitude : magnitude;
  }
  if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000u | (mantissa << 13));
  return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

}  // namespace caelumix
