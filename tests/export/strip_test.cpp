/*
 * Tests the strip that holds six square cube faces side by side, and the pixel encoders that fill
 * it. encode_rgb8, encode_rgbm and dither_hash are checked against known values first. The strip
 * tests then call make_strip, put faces and look for each pixel at (row * 6 * side + column) *
 * channels, where face f starts at column f * side. The last large test compares put_face with
 * one_thread_strip, a plain loop over the same encoders.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/export/half.h"
#include "core/export/strip.h"

namespace caelumix {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// The curve's result is rounded to the nearest byte: 0.5 lands at about 187.5 and a little over,
// giving 188, while 0.214 lands just under 127.5 and gives 127. Values above 1 clamp to 255, and
// negatives and NaN give 0.
TEST(EncodeRgb8, FollowsTheSrgbCurveWithoutDither) {
  struct Case {
    float in;
    std::uint8_t out;
  };
  const Case cases[] = {{0.0f, 0}, {0.001f, 3}, {0.214f, 127}, {0.5f, 188}, {1.0f, 255},
                        {2.0f, 255}, {1000.0f, 255}, {-1.0f, 0}, {NaN, 0},
                        // Just under a step: a fused multiply-add rounds these the other way.
                        {std::bit_cast<float>(0x3B7C3401u), 12}, {std::bit_cast<float>(0x3BDD3966u), 20}};
  for (const Case& c : cases) {
    // With dither off the position must not matter, so an arbitrary one will do.
    const auto rgb = encode_rgb8({c.in, c.in, c.in}, 17, 5, false);
    EXPECT_EQ(rgb, (std::array<std::uint8_t, 3>{c.out, c.out, c.out})) << "value " << c.in;
  }
  // Dither must not lift a NaN off 0 either.
  EXPECT_EQ(encode_rgb8({NaN, NaN, NaN}, 3, 9, true), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST(EncodeRgb8, DitherIsFixedByPositionAndStaysWithinOneStep) {
  const std::array<float, 3> grey = {0.2f, 0.2f, 0.2f};
  // The undithered byte is 124, since 0.2 lies at 123.55, so dithered values may be 123, 124 or
  // 125.
  const int plain = encode_rgb8(grey, 0, 0, false)[0];
  std::set<std::array<std::uint8_t, 3>> seen;
  double sum = 0;
  int count = 0;
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const auto rgb = encode_rgb8(grey, x, y, true);
      // A second call with the same arguments must agree, which rules out a generator that
      // advances from call to call.
      EXPECT_EQ(rgb, encode_rgb8(grey, x, y, true));
      for (std::uint8_t v : rgb) {
        EXPECT_LE(std::abs(int(v) - plain), 1);
        sum += v;
        ++count;
      }
      seen.insert(rgb);
    }
  }
  // If the three channels shared one noise value, a grey pixel could take at most three colours,
  // one per allowed byte. More than four therefore needs separate noise per channel.
  EXPECT_GT(seen.size(), 4u);  // channels vary independently
  // Triangular noise keeps the mean: 0.2 is 123.55 on the 8-bit sRGB scale.
  EXPECT_NEAR(sum / count, (1.055 * std::pow(0.2, 1 / 2.4) - 0.055) * 255, 0.1);
}

// An f32 holds k / 2^24 exactly for k below 2^24, so such a value cannot round up to 1.0.
TEST(DitherHash, IsAMultipleOfTwoToTheMinus24InTheUnitInterval) {
  for (std::uint32_t x : {0u, 1u, 0x6150195Du, 0xFFFFFFFFu, 123456789u}) {
    const float h = dither_hash(x);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
    // Scaling by a power of two is exact, so equality with its floor means a whole number of
    // steps.
    EXPECT_EQ(h * 0x1p24f, std::floor(h * 0x1p24f));
  }
  EXPECT_EQ(dither_hash(0), 0.0f);
}

TEST(EncodeRgbm, KeepsBrightnessUpToFour) {
  struct Case {
    std::array<float, 3> in;
    std::array<std::uint8_t, 4> out;
  };
  // Read back as byte / 255 * 4 * alpha / 255, the pixel {254, 254, 254, 64} gives 0.996 * 1.004,
  // or 1 again. Taking alpha from the brightest component and rounding it up keeps the colour
  // bytes within 255: for 1 that is 63.75, stored as 64. The value 100 exceeds the range and
  // saturates, black gets alpha 0, and a NaN blanks its own component without touching the others.
  const Case cases[] = {
      {{1, 1, 1}, {254, 254, 254, 64}},
      {{4, 0, 0}, {254, 0, 0, 120}},
      {{0.001f, 0, 0}, {210, 0, 0, 1}},
      {{100, 100, 100}, {255, 255, 255, 255}},
      {{0, 0, 0}, {0, 0, 0, 0}},
      {{-1, NaN, 0}, {0, 0, 0, 0}},
      {{NaN, 1, 1}, {0, 254, 254, 64}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode_rgbm(c.in), c.out) << c.in[0] << " " << c.in[1] << " " << c.in[2];
  }
  // 0x3EE8BA2E, one step under the f32 nearest 1/2.2: the curve above 1.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(0.45454544f), 0x3EE8BA2Eu);
}

// A face is a row-by-row list of RGB triples, so it needs side * side of them.
FacePixels flat_face(std::uint32_t side, float value) {
  return FacePixels(std::size_t{side} * side, {value, value, value});
}

TEST(Strip, IsZeroedAndSizedByFormat) {
  struct Case {
    ExportFormat format;
    std::size_t bytes;
    std::size_t halves;
  };
  // A strip of side 3 is 18 pixels wide and 3 high: 18 * 3 * 3 = 18 * 9 elements for three
  // channels and 24 * 9 for four. A byte count of 0 marks the formats stored as halves.
  const Case cases[] = {{ExportFormat::png_rgb, 18 * 9, 0},
                        {ExportFormat::png_rgbm, 24 * 9, 0},
                        {ExportFormat::radiance_hdr, 0, 18 * 9},
                        {ExportFormat::openexr_half, 0, 18 * 9}};
  for (const Case& c : cases) {
    const Strip strip = make_strip(3, c.format, true);
    EXPECT_EQ(strip.side, 3u);
    if (c.bytes) {
      // std::get throws if the strip holds the other kind of buffer, so this checks the element
      // type as well.
      const auto& bytes = std::get<std::vector<std::uint8_t>>(strip.pixels);
      EXPECT_EQ(bytes.size(), c.bytes);
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(c.bytes));
    } else {
      const auto& halves = std::get<std::vector<std::uint16_t>>(strip.pixels);
      EXPECT_EQ(halves.size(), c.halves);
      EXPECT_EQ(std::count(halves.begin(), halves.end(), 0), std::ptrdiff_t(c.halves));
    }
  }
}

TEST(Strip, PutFaceWritesOnlyItsOwnColumns) {
  Strip strip = make_strip(1, ExportFormat::png_rgbm, false);
  put_face(strip, 3, flat_face(1, 1.0f));
  const auto& bytes = std::get<std::vector<std::uint8_t>>(strip.pixels);
  ASSERT_EQ(bytes.size(), 24u);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // With side 1 the strip is six RGBA pixels in one row, so face 3 owns bytes 12 to 15: three
    // colour bytes of 254 and an alpha of 64.
    const std::uint8_t expected = (i >= 12 && i < 16) ? (i == 15 ? 64 : 254) : 0;
    EXPECT_EQ(bytes[i], expected) << "byte " << i;
  }
}

TEST(Strip, SixDistinctFacesLandInFaceOrder) {
  // Each face one colour of its own, with encodings known without the encoders: the sRGB
  // bytes of 0, 0.001, 0.214, 0.5 and 1, the RGBM pixels of 4, 0.001 and 1 and the halves of
  // small powers of two.
  struct Form {
    std::vector<ExportFormat> formats;  // the formats that store this form
    std::array<std::array<float, 3>, 6> linear;
    std::array<std::vector<std::uint32_t>, 6> stored;  // a pixel's elements, face by face
  };
  // Within a form no two faces store the same pixel, and several are the same three values in
  // another order, so a swapped face or a swapped channel changes the result.
  const Form forms[] = {
      {{ExportFormat::png_rgb},
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.214f, 0.001f}, {0.214f, 0.001f, 0.5f}, {0.001f, 0.5f, 0.214f}}},
       {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {188, 127, 3}, {127, 3, 188}, {3, 188, 127}}}},
      {{ExportFormat::png_rgbm},
       {{{4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {0.001f, 0, 0}, {0, 0.001f, 0}, {1, 1, 1}}},
       {{{254, 0, 0, 120}, {0, 254, 0, 120}, {0, 0, 254, 120}, {210, 0, 0, 1}, {0, 210, 0, 1}, {254, 254, 254, 64}}}},
      {{ExportFormat::radiance_hdr, ExportFormat::openexr_half},
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 2, 0.25f}, {2, 0.25f, 0.5f}, {0.25f, 0.5f, 2}}},
       {{{0x3C00, 0, 0}, {0, 0x3C00, 0}, {0, 0, 0x3C00}, {0x3800, 0x4000, 0x3400}, {0x4000, 0x3400, 0x3800},
         {0x3400, 0x3800, 0x4000}}}},
  };
  const char* const names[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
  const std::uint32_t side = 3;
  for (const Form& form : forms) {
    for (ExportFormat format : form.formats) {
      Strip strip = make_strip(side, format, false);
      for (std::uint32_t f = 0; f < 6; ++f) {
        put_face(strip, f, FacePixels(std::size_t{side} * side, form.linear[f]));
      }
      const std::size_t channels = form.stored[0].size();
      // Bytes and halves are both widened to 32 bits here, so one comparison serves either buffer.
      auto element = [&](std::size_t i) -> std::uint32_t {
        return std::visit([&](const auto& buffer) { return std::uint32_t{buffer[i]}; }, strip.pixels);
      };
      for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < 6 * side; ++x) {
          // With side 3, columns 0 to 2 are face 0 and columns 3 to 5 are face 1.
          const std::uint32_t f = x / side;  // faces side by side: +X, -X, +Y, -Y, +Z, -Z
          std::vector<std::uint32_t> got(channels);
          for (std::size_t c = 0; c < channels; ++c) got[c] = element((std::size_t{y} * 6 * side + x) * channels + c);
          EXPECT_EQ(got, form.stored[f]) << "format " << int(format) << ", column " << x << ", row " << y
                                         << ": not face " << names[f];
        }
      }
    }
  }
}

// A face whose every pixel differs, so a misplaced pixel shows.
FacePixels ramp_face(std::uint32_t side, float scale) {
  FacePixels face;
  // Red rises and blue falls with the pixel index while green stays put. With a scale of 0.01 and
  // side 4, red runs from 0 to 0.15.
  for (std::uint32_t i = 0; i < side * side; ++i) face.push_back({i * scale, 0.5f, 1.0f - i * scale});
  return face;
}

TEST(Strip, HalfFacesLandAtTheirStripPositions) {
  const std::uint32_t side = 4;
  Strip strip = make_strip(side, ExportFormat::openexr_half, false);
  put_face(strip, 2, ramp_face(side, 0.01f));
  const auto& halves = std::get<std::vector<std::uint16_t>>(strip.pixels);
  for (std::uint32_t r = 0; r < side; ++r) {
    for (std::uint32_t c = 0; c < side; ++c) {
      // Face 2 starts at column 2 * 4 = 8, so its pixel at row 1, column 1 begins at element (24 +
      // 8 + 1) * 3 = 99.
      const std::size_t at = (std::size_t{r} * 6 * side + 2 * side + c) * 3;
      // This is the same f32 product that ramp_face forms, so the halves can be compared exactly.
      const float red = (r * side + c) * 0.01f;
      EXPECT_EQ(halves[at], half_from_f32(red));
      EXPECT_EQ(halves[at + 1], 0x3800);
      EXPECT_EQ(halves[at + 2], half_from_f32(1.0f - red));
    }
  }
  EXPECT_EQ(halves[0], 0);  // face 0 was never put
}

TEST(Strip, FaceOrderDoesNotMatterAndAReputFaceIsOverwritten) {
  const std::uint32_t side = 8;
  Strip forward = make_strip(side, ExportFormat::png_rgb, true);
  Strip backward = make_strip(side, ExportFormat::png_rgb, true);
  for (std::uint32_t f = 0; f < 6; ++f) put_face(forward, f, ramp_face(side, 0.003f * (f + 1)));
  // Face 4 first gets a different picture, which the loop below must replace completely.
  put_face(backward, 4, flat_face(side, 0.9f));
  // The test runs before the decrement takes effect in the body, so an unsigned f goes from 5 down
  // to 0 and the loop ends there.
  for (std::uint32_t f = 6; f-- > 0;) put_face(backward, f, ramp_face(side, 0.003f * (f + 1)));
  // Dither is on in both strips, so equality also shows that the noise does not depend on the
  // order of the calls.
  EXPECT_EQ(forward.pixels, backward.pixels);
}

TEST(Strip, DitherRunsAcrossTheWholeStrip) {
  const std::uint32_t side = 8;
  Strip strip = make_strip(side, ExportFormat::png_rgb, true);
  for (std::uint32_t f = 0; f < 6; ++f) put_face(strip, f, flat_face(side, 0.3f));
  const auto& bytes = std::get<std::vector<std::uint8_t>>(strip.pixels);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < 6 * side; ++x) {
      // The noise is looked up by the column in the strip, not in the face: column 0 of face 1 is
      // x = 8 here.
      const auto expected = encode_rgb8({0.3f, 0.3f, 0.3f}, x, y, true);
      const std::size_t at = (std::size_t{y} * 6 * side + x) * 3;
      EXPECT_EQ((std::array<std::uint8_t, 3>{bytes[at], bytes[at + 1], bytes[at + 2]}), expected);
    }
  }
  // Faces are not copies of each other: the pattern does not repeat per face.
  EXPECT_FALSE(std::equal(bytes.begin(), bytes.begin() + side * 3, bytes.begin() + side * 3));

  Strip plain = make_strip(side, ExportFormat::png_rgb, false);
  put_face(plain, 1, flat_face(side, 0.3f));
  const auto& flat = std::get<std::vector<std::uint8_t>>(plain.pixels);
  // Without dither a flat grey face is one repeated byte. This looks at face 1's part of the first
  // row, bytes 24 to 47.
  for (std::size_t i = side * 3; i < 2 * side * 3; ++i) EXPECT_EQ(flat[i], flat[side * 3]);
}

// What put_face should store, pixel by pixel on this thread from the pixel encoders: the
// given faces at their columns, every other face zero.
StripPixels one_thread_strip(std::uint32_t side, ExportFormat format, bool dither,
                             const std::vector<std::pair<std::uint32_t, FacePixels>>& faces) {
  const std::size_t channels = format == ExportFormat::png_rgbm ? 4 : 3;
  const std::size_t elements = std::size_t{6} * side * side * channels;
  const bool half = format == ExportFormat::radiance_hdr || format == ExportFormat::openexr_half;
  // Just one of the two buffers gets a size; the other stays empty and is not returned.
  std::vector<std::uint8_t> bytes(half ? 0 : elements);
  std::vector<std::uint16_t> halves(half ? elements : 0);
  for (const auto& [f, pixels] : faces) {
    for (std::uint32_t r = 0; r < side; ++r) {
      for (std::uint32_t c = 0; c < side; ++c) {
        const auto& rgb = pixels[std::size_t{r} * side + c];
        const std::uint32_t x = f * side + c;
        const std::size_t at = (std::size_t{r} * 6 * side + x) * channels;
        if (half) {
          for (std::size_t k = 0; k < 3; ++k) halves[at + k] = half_from_f32(rgb[k]);
        } else if (format == ExportFormat::png_rgbm) {
          const auto out = encode_rgbm(rgb);
          std::copy(out.begin(), out.end(), bytes.begin() + at);
        } else {
          // The faces share the strip's top row, so the face row r serves as the strip row, but
          // the column has to be x.
          const auto out = encode_rgb8(rgb, x, r, dither);
          std::copy(out.begin(), out.end(), bytes.begin() + at);
        }
      }
    }
  }
  // The type of the returned vector selects the alternative in StripPixels.
  if (half) return halves;
  return bytes;
}

// Seeded random linear values over the whole range every form cares about: below 0, the sRGB
// toe, above 1 and above RGBM's 4, past the largest half, and a few NaNs and infinities.
FacePixels random_face(std::uint32_t side, std::uint32_t seed) {
  std::mt19937 random(seed);
  // Drawing the exponent rather than the value spreads the samples evenly over the powers of two,
  // from 2^-30, which rounds to a zero half, to 2^18, well past 65504.
  std::uniform_real_distribution<float> exponent(-30.0f, 18.0f);
  FacePixels face(std::size_t{side} * side);
  for (auto& rgb : face) {
    for (float& v : rgb) {
      const std::uint32_t pick = random() % 64;
      // Three picks out of 64 give a NaN, an infinity or a negative, so about one value in twenty
      // is special.
      v = pick == 0 ? NaN : pick == 1 ? INF : pick == 2 ? -1.5f : std::exp2(exponent(random));
    }
  }
  return face;
}

TEST(Strip, BigFacesSplitOverThreadsEqualTheOneThreadEncoding) {
  // Big enough for many bands of rows, and not a multiple of any power of two.
  const std::uint32_t side = 515;
  // Faces 1 and 5 are not neighbours, and the reference keeps the other four at zero, so a band
  // that writes beyond its own columns is noticed.
  const std::vector<std::pair<std::uint32_t, FacePixels>> faces = {{1, random_face(side, 1)},
                                                                   {5, random_face(side, 5)}};
  struct Case {
    ExportFormat format;
    bool dither;
  };
  const Case cases[] = {{ExportFormat::png_rgb, true},
                        {ExportFormat::png_rgb, false},
                        {ExportFormat::png_rgbm, false},
                        {ExportFormat::openexr_half, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.format)) + (c.dither ? " with dither" : ""));
    Strip strip = make_strip(side, c.format, c.dither);
    for (const auto& [f, pixels] : faces) put_face(strip, f, pixels);
    // Comparing the variants covers the kind of buffer as well as its contents.
    EXPECT_TRUE(strip.pixels == one_thread_strip(side, c.format, c.dither, faces));
  }
}

// An empty face is the right size for side 0, so put_face must accept it and leave the byte buffer
// empty.
TEST(Strip, SideZeroWritesNothing) {
  Strip strip = make_strip(0, ExportFormat::png_rgb, true);
  put_face(strip, 5, {});
  EXPECT_TRUE(std::get<std::vector<std::uint8_t>>(strip.pixels).empty());
}

// Faces are numbered 0 to 5. The first call has a correctly sized face and a bad number, the
// second a good number and 9 pixels instead of 16, and both end with the same message.
TEST(StripDeathTest, AWrongFaceStopsTheProgram) {
  Strip strip = make_strip(4, ExportFormat::png_rgb, false);
  EXPECT_DEATH(put_face(strip, 6, flat_face(4, 0.5f)), "a face of 4\u00b2 pixels");
  EXPECT_DEATH(put_face(strip, 0, flat_face(3, 0.5f)), "a face of 4\u00b2 pixels");
}

}  // namespace
}  // namespace caelumix
