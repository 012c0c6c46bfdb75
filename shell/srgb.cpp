#include "shell/srgb.h"

#include <cmath>

namespace caelumix {

double srgb_to_linear(std::uint8_t value) {
  const double v = value / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

WGPUColor surface_clear_value(const std::array<std::uint8_t, 4>& srgb, bool surface_encodes_srgb,
                              bool premultiplied) {
  double rgb[3];
  for (int c = 0; c < 3; ++c) {
    rgb[c] = surface_encodes_srgb ? srgb_to_linear(srgb[c]) : srgb[c] / 255.0;
  }
  const double alpha = srgb[3] / 255.0;
  // Premultiplying by alpha is done on the values the surface blends, whatever their encoding.
  const double scale = premultiplied ? alpha : 1.0;
  return {rgb[0] * scale, rgb[1] * scale, rgb[2] * scale, alpha};
}

}  // namespace caelumix
