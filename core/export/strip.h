#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "core/export/export_format.h"
#include "core/export/face_pixels.h"

namespace caelumix {

// The strip's buffer: 8-bit channels (sRGB or RGBM) or IEEE binary16 halves.
using StripPixels = std::variant<std::vector<std::uint8_t>, std::vector<std::uint16_t>>;

// The export image being filled: six faces side by side in face order (+X, -X, +Y, -Y, +Z, -Z),
// 6 * side pixels wide and side high, row by row from the top left, channels interleaved.
struct Strip {
  StripPixels pixels;
  std::uint32_t side = 0;
  bool dither = false;  // only the 8-bit RGB form uses it
  ExportFormat format = ExportFormat::png_rgb;
};

// A zeroed strip with the buffer form and size that the format needs.
Strip make_strip(std::uint32_t side, ExportFormat format, bool dither);

// Channels a pixel in the strip's buffer: 4 for RGBM bytes, else 3.
std::uint32_t strip_channels(const Strip& strip);

// Encodes one face (side * side linear RGB triples) into its place in the strip.
// A face index above 5 or a wrong pixel count is a programming error and stops the program.
void put_face(Strip& strip, std::uint32_t face, const FacePixels& pixels);

// Linear RGB to 8-bit sRGB at strip column x and row y, with an optional triangular dither.
std::array<std::uint8_t, 3> encode_rgb8(const std::array<float, 3>& linear, std::uint32_t x,
                                        std::uint32_t y, bool dither);

// Linear RGB to RGBM bytes: the sRGB-curved colour divided by M / 255 * 4, M in the fourth byte.
std::array<std::uint8_t, 4> encode_rgbm(const std::array<float, 3>& linear);

// A hash of x to a multiple of 2^-24 in [0, 1), the same on every machine.
float dither_hash(std::uint32_t x);

}  // namespace caelumix
