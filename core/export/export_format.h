#pragma once

#include <cstdint>

namespace caelumix {

// The file form of an export; the value decides the strip's pixel form and its writer.
enum class ExportFormat : std::uint8_t {
  png_rgb = 0,       // 8-bit sRGB, optionally dithered
  png_rgbm = 1,      // 8-bit RGBM, the multiplier in alpha
  radiance_hdr = 2,  // half floats, written as RGBE
  openexr_half = 3,  // half floats, written as ZIP-compressed OpenEXR
};

}  // namespace caelumix
