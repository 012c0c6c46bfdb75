#pragma once
// Colour maths on the CPU: the sRGB transfer curve and OKLab, with the same constants as
// the sky shader's `oklab` and `linear_from_oklab`, so a palette built here matches there.

#include <cstdint>

namespace caelumix {

struct LinearRgb {
  float r = 0, g = 0, b = 0;
};

struct OkLab {
  float L = 0, a = 0, b = 0;
};

// One sRGB byte to linear light by the sRGB transfer curve.
float linear_from_srgb(uint8_t byte);

// Linear sRGB to OKLab; a negative cone response counts as 0.
OkLab oklab_from_linear(LinearRgb c);

// OKLab back to linear sRGB, without clamping (the gamut test needs the overshoot).
LinearRgb linear_from_oklab(OkLab c);

}  // namespace caelumix
