/*
 * Converts colours between sRGB bytes, linear light and OKLab with pure functions that share no
 * state; a byte goes through linear_from_srgb before oklab_from_linear.
 */
#include "core/sky/oklab.h"

#include <algorithm>
#include <cmath>

namespace caelumix {

float linear_from_srgb(uint8_t byte) {
  const float x = std::min(static_cast<float>(byte) / 255.0f, 1.0f);
  // Byte 10 (0.0392) is the last on the straight part, giving 0.00304; byte 11 (0.0431) is the
  // first to take the power.
  return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

OkLab oklab_from_linear(LinearRgb c) {
  const float l = 0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b;
  const float m = 0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b;
  const float s = 0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b;
  // Clamping loses the sign, so linear_from_oklab cannot bring back a colour that had a negative
  // response.
  const float l3 = std::cbrt(std::max(l, 0.0f));
  const float m3 = std::cbrt(std::max(m, 0.0f));
  const float s3 = std::cbrt(std::max(s, 0.0f));
  return {0.2104542553f * l3 + 0.7936177850f * m3 - 0.0040720468f * s3,
          1.9779984951f * l3 - 2.4285922050f * m3 + 0.4505937099f * s3,
          0.0259040371f * l3 + 0.7827717662f * m3 - 0.8086757660f * s3};
}

LinearRgb linear_from_oklab(OkLab c) {
  const float l3 = c.L + 0.3963377774f * c.a + 0.2158037573f * c.b;
  const float m3 = c.L - 0.1055613458f * c.a - 0.0638541728f * c.b;
  const float s3 = c.L - 0.0894841775f * c.a - 1.2914855480f * c.b;
  // Cubing keeps the sign, which lets out-of-gamut colours come out below 0.
  const float l = l3 * l3 * l3, m = m3 * m3 * m3, s = s3 * s3 * s3;
  return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
          -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
          -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

}  // namespace caelumix
