#include "core/export/strip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/base/fatal.h"
#include "core/export/half.h"
#include "core/export/parallel_work.h"

namespace caelumix {
namespace {

// The sRGB transfer curve on [0, 1] in f32; 0.41666666 is 1/2.4 as an f32.
float srgb_curve(float v) {
  return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
}

// Clamps to [0, 255] and truncates toward zero; NaN gives 0.
std::uint8_t to_byte(float value) {
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255 : static_cast<std::uint8_t>(value);
}

// Salt pairs per channel: two independent uniform values whose difference is triangular noise.
constexpr std::uint32_t DITHER_SALTS[3][2] = {
    {0x00000000u, 0x6150195Du},
    {0xCB1AB31Fu, 0x2C6ACC7Cu},
    {0x9635663Eu, 0xF7857F9Bu},
};

// Pixels in one band of rows that put_face hands to a thread: about a millisecond of
// encoding, so a small face is done on the calling thread without starting any.
constexpr std::uint64_t BAND_PIXELS = 1 << 15;

bool is_rgbm(const Strip& strip) {
  return strip.format == ExportFormat::png_rgbm &&
         std::holds_alternative<std::vector<std::uint8_t>>(strip.pixels);
}

// Encodes face rows first to end - 1 into the strip buffer with encode(linear, x, y). All by
// value, so each thread reads its own copies: byte stores may alias anything, and values read
// through references into the calling thread's frame would be fetched again for every pixel,
// from a cache line that thread keeps writing.
template <typename Element, typename Encode>
void put_rows(Element* buffer, const std::array<float, 3>* pixels, std::uint64_t side, std::uint64_t face,
              std::uint64_t channels, std::uint64_t first, std::uint64_t end, Encode encode) {
  for (std::uint64_t row = first; row < end; ++row) {
    Element* at = buffer + (row * 6 + face) * side * channels;
    const std::array<float, 3>* in = pixels + row * side;
    for (std::uint64_t column = 0; column < side; ++column, at += channels) {
      const auto out = encode(in[column], static_cast<std::uint32_t>(face * side + column),
                              static_cast<std::uint32_t>(row));
      std::copy(out.begin(), out.end(), at);
    }
  }
}

}  // namespace

Strip make_strip(std::uint32_t side, ExportFormat format, bool dither) {
  const std::uint64_t pixels = 6ull * side * side;
  Strip strip;
  strip.side = side;
  strip.dither = dither;
  strip.format = format;
  switch (format) {
    case ExportFormat::png_rgb:
      strip.pixels = std::vector<std::uint8_t>(pixels * 3);
      break;
    case ExportFormat::png_rgbm:
      strip.pixels = std::vector<std::uint8_t>(pixels * 4);
      break;
    case ExportFormat::radiance_hdr:
    case ExportFormat::openexr_half:
      strip.pixels = std::vector<std::uint16_t>(pixels * 3);
      break;
  }
  return strip;
}

std::uint32_t strip_channels(const Strip& strip) { return is_rgbm(strip) ? 4 : 3; }

void put_face(Strip& strip, std::uint32_t face, const FacePixels& pixels) {
  const std::uint64_t side = strip.side;
  if (face > 5 || pixels.size() != side * side) {
    fatal("a face of " + std::to_string(side) + "\u00b2 pixels");
  }
  if (side == 0) return;
  const std::uint64_t channels = strip_channels(strip);
  const std::uint64_t row_elements = 6 * side * channels;
  std::visit([&](auto& buffer) { check_equal(buffer.size(), row_elements * side, "the pixels' size"); },
             strip.pixels);

  // Rows go to the cores in bands; each pixel's encoding depends only on its value and strip
  // position, so the strip is the same whatever the number of threads.
  const std::uint64_t band = std::max<std::uint64_t>(1, BAND_PIXELS / side);
  const std::uint64_t bands = (side + band - 1) / band;
  auto put_bands = [&](auto* buffer, auto encode) {
    run_parallel(bands, [&](std::size_t i) {
      const std::uint64_t end = std::min(side, (i + 1) * band);
      put_rows(buffer, pixels.data(), side, face, channels, i * band, end, encode);
    });
  };
  if (auto* halves = std::get_if<std::vector<std::uint16_t>>(&strip.pixels)) {
    put_bands(halves->data(), [](const std::array<float, 3>& rgb, std::uint32_t, std::uint32_t) {
      return std::array<std::uint16_t, 3>{half_from_f32(rgb[0]), half_from_f32(rgb[1]),
                                          half_from_f32(rgb[2])};
    });
  } else if (is_rgbm(strip)) {
    put_bands(std::get<std::vector<std::uint8_t>>(strip.pixels).data(),
              [](const std::array<float, 3>& rgb, std::uint32_t, std::uint32_t) { return encode_rgbm(rgb); });
  } else {
    put_bands(std::get<std::vector<std::uint8_t>>(strip.pixels).data(),
              [dither = strip.dither](const std::array<float, 3>& rgb, std::uint32_t x, std::uint32_t y) {
                return encode_rgb8(rgb, x, y, dither);
              });
  }
}

std::array<std::uint8_t, 3> encode_rgb8(const std::array<float, 3>& linear, std::uint32_t x,
                                        std::uint32_t y, bool dither) {
  const std::uint32_t a = (x * 0x8DA6B343u) ^ (y * 0xD8163841u);
  std::array<std::uint8_t, 3> out{};
  for (int c = 0; c < 3; ++c) {
    const float v = std::clamp(linear[c], 0.0f, 1.0f);  // NaN passes through and gives 0 below
    float value = srgb_curve(v) * 255.0f;
    if (dither) {
      value = (dither_hash(a ^ DITHER_SALTS[c][0]) - dither_hash(a ^ DITHER_SALTS[c][1])) + value;
    }
    out[c] = to_byte(value + 0.5f);
  }
  return out;
}

std::array<std::uint8_t, 4> encode_rgbm(const std::array<float, 3>& linear) {
  std::array<float, 3> curved{};
  for (int c = 0; c < 3; ++c) {
    const float v = linear[c] > 0.0f ? linear[c] : 0.0f;  // also NaN to 0
    // Above 1 a plain gamma (0x3EE8BA2E, just under 1/2.2) keeps brightness up to 4.
    const float s = v > 1.0f ? std::pow(v, 0.45454544f) : srgb_curve(v);
    curved[c] = std::clamp(s, 0.0f, 4.0f);
  }
  const float m = std::max({curved[0], curved[1], curved[2]}) * 0.25f;
  if (!(m > 0.0f)) return {0, 0, 0, 0};
  const float multiplier = std::min(std::ceil(m * 255.0f), 255.0f);
  const float scale = multiplier / 255.0f * 4.0f;
  std::array<std::uint8_t, 4> out{};
  for (int c = 0; c < 3; ++c) out[c] = to_byte(std::clamp(curved[c] / scale, 0.0f, 1.0f) * 255.0f + 0.5f);
  out[3] = static_cast<std::uint8_t>(multiplier);
  return out;
}

float dither_hash(std::uint32_t x) {
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  x *= 0x297A2D39u;
  x ^= x >> 15;
  return static_cast<float>(x >> 8) * 0x1p-24f;
}

}  // namespace caelumix
