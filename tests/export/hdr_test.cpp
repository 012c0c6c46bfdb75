/*
 * Tests the Radiance HDR writer from the inside out: first rgbe_of on single pixels, then
 * write_rle_channel on single channels, then whole files from write_hdr. Pictures are held as
 * halves, three to a pixel, row after row from the top. Finished files are judged in three ways:
 * by size and header, by decoding them with stb_image, and by byte comparison with a file that
 * one_thread_hdr builds from the two smaller coders. That comparison relies on those coders being
 * right, which is why the tables for them come first.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "tests/support/decoders.h"
#include "core/export/half.h"
#include "core/export/hdr.h"
#include "core/base/version.h"

namespace caelumix {
namespace {

// The height is printed before the width, the reverse of the parameter order. VERSION is spliced
// in so that the expected text follows the program's version, and pixel data begins right after
// this string's last newline.
std::string header_text(std::uint32_t width, std::uint32_t height) {
  return std::string("#?RADIANCE\n# Made by Caelumix ") + VERSION + "\nFORMAT=32-bit_rle_rgbe\n\n-Y " +
         std::to_string(height) + " +X " + std::to_string(width) + "\n";
}

std::vector<std::uint16_t> flat_halves(std::uint32_t width, std::uint32_t height, float value) {
  return std::vector<std::uint16_t>(std::size_t{width} * height * 3, half_from_f32(value));
}

// Halves of a plausible sky: smooth gradients, a little noise, a bright sun, some zeros.
std::vector<std::uint16_t> sky_halves(std::uint32_t width, std::uint32_t height) {
  // The seed depends on the size alone, so asking twice for one size gives the same picture.
  std::mt19937 random(width + 131 * height);
  std::uniform_real_distribution<float> noise(0.0f, 0.02f);
  std::vector<std::uint16_t> halves;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float t = float(y) / height;
      // The sun is three pixels wide, repeats every 50 columns and lies on every seventh row from
      // row 0. It takes precedence over the black columns, so pixel 0 is bright until a test
      // overwrites it.
      const bool sun = x % 50 < 3 && y % 7 == 0;
      const float scale = sun ? 900.0f : (x % 13 == 0 ? 0.0f : 1.0f);
      halves.push_back(half_from_f32(scale * (0.2f + t + noise(random))));
      halves.push_back(half_from_f32(scale * (0.4f + 0.5f * t + noise(random))));
      // Blue gets no noise, so its halves repeat along a row between the black columns and the
      // sun, which gives the run coder something to find.
      halves.push_back(half_from_f32(scale * (0.9f - 0.3f * t)));
    }
  }
  return halves;
}

// The largest usable component sets the exponent for all three, and the others lose their low bits
// to it. Negative, NaN and infinite components count as 0 and have no say in the exponent.
TEST(RgbeOf, SharesOneExponentAndTruncates) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float INF = std::numeric_limits<float>::infinity();
  struct Case {
    float r, g, b;
    std::array<std::uint8_t, 4> out;
  };
  // With {3, 1, 0.99} the exponent byte is 130, so a step is 2^(130 - 136) = 1/64: 3 gives 192, 1
  // gives 64, and 0.99 gives 63.36, cut to 63. For 65504 the step is 256 and 255.875 is cut to
  // 255, so the mantissa never spills over a byte.
  const Case cases[] = {
      {1, 1, 1, {128, 128, 128, 129}},       {0.5f, 0.25f, 0, {128, 64, 0, 128}},
      {0, 0, 0, {0, 0, 0, 0}},               {-1, NaN, INF, {0, 0, 0, 0}},
      {65504, 1, 0, {255, 0, 0, 144}},       {0.75f, -2, 0, {192, 0, 0, 128}},
      {0x1p-24f, 0, 0, {128, 0, 0, 105}},  {1e30f, 0, 0, {201, 0, 0, 228}},    {3, 1, 0.99f, {192, 64, 63, 130}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rgbe_of(c.r, c.g, c.b), c.out) << c.r << " " << c.g << " " << c.b;
  }
}

// A count byte above 128 means a run of count - 128 copies of the next byte; a count up to 128
// means that many literal bytes follow. Hence 132, 5 is four fives, and 300 zeros become 127 + 127
// + 46, with 174 = 128 + 46 as the last count.
TEST(WriteRleChannel, CodesRunsOfFourOrMoreAndLiteralsOfUpTo128) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
  };
  std::vector<std::uint8_t> alternating;
  // No two neighbours are equal, so no run can form and the 300 bytes must split into literals of
  // 128, 128 and 44.
  for (int i = 0; i < 300; ++i) alternating.push_back(i % 2 ? 2 : 1);
  std::vector<std::uint8_t> alternating_code;
  for (std::size_t start : {0, 128, 256}) {
    const std::size_t length = std::min<std::size_t>(128, 300 - start);
    alternating_code.push_back(static_cast<std::uint8_t>(length));
    alternating_code.insert(alternating_code.end(), alternating.begin() + start,
                            alternating.begin() + start + length);
  }
  const Case cases[] = {
      {"alternating", alternating, alternating_code},
      {"run of 3", {5, 5, 5, 9}, {4, 5, 5, 5, 9}},
      {"run of 4", {5, 5, 5, 5, 9}, {132, 5, 1, 9}},
      {"literal then run", {1, 7, 7, 7, 7}, {1, 1, 132, 7}},
      {"long run", std::vector<std::uint8_t>(300, 0), {255, 0, 255, 0, 174, 0}},
      {"one byte", {42}, {1, 42}},
      {"empty", {}, {}},
  };
  // write_rle_channel appends to its output, which one_thread_hdr depends on, so each case starts
  // from a fresh vector.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    write_rle_channel(c.in, out);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// A coded row is four marker bytes followed by the four channels, each run-length coded by itself;
// a flat row is plain RGBE pixels. An all-black row costs two bytes per run, so its size follows
// from the width: 1536 = 12 * 127 + 12 makes 13 runs, or 26 bytes a channel.
TEST(WriteHdr, WritesTheHeaderAndCodedOrFlatScanlines) {
  struct Case {
    std::uint32_t width;
    std::size_t row_bytes;  // for an all-black row
    bool coded;
  };
  const Case cases[] = {
      {1536, 4 + 4 * 26, true},  // twelve runs of 127 and one of 12 a channel
      {7, 7 * 4, false},
      {8, 4 + 4 * 2, true},
      {32767, 4 + 4 * 2 * 259, true},  // 258 runs of 127 and one of 1, a literal
      {32768, 32768 * 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const std::uint32_t height = 2;
    const auto file = write_hdr(c.width, height, flat_halves(c.width, height, 0.0f));
    const std::string header = header_text(c.width, height);
    // This must hold before going on, because the row pointer below is found by skipping the
    // header's length.
    ASSERT_EQ(std::string(file.begin(), file.begin() + header.size()), header);
    EXPECT_EQ(file.size(), header.size() + height * c.row_bytes);
    const std::uint8_t* row = file.data() + header.size();
    if (c.coded) {
      EXPECT_EQ(row[0], 2);
      EXPECT_EQ(row[1], 2);
      // The width is stored high byte first: 1536 is 6, 0.
      EXPECT_EQ(row[2] * 256 + row[3], int(c.width));
    } else {
      EXPECT_EQ(std::count(row, row + c.row_bytes, 0), std::ptrdiff_t(c.row_bytes));
    }
  }
}

// stb_image decodes RGBE as R * 2^(E - 136) and 0 for E = 0.
float rgbe_value(std::uint8_t mantissa, std::uint8_t exponent) {
  // For example mantissa 192 with exponent 130 is 192 / 64 = 3.
  return exponent == 0 ? 0.0f : std::ldexp(float(mantissa), exponent - 136);
}

// Decodes the file with stb_image and checks every pixel against the RGBE of its halves and
// against the halves themselves.
void expect_stb_reads_rgbe(const std::vector<std::uint8_t>& file, std::uint32_t w, std::uint32_t h,
                           const std::vector<std::uint16_t>& halves) {
  int width = 0, height = 0, channels = 0;
  float* decoded = stbi_loadf_from_memory(file.data(), int(file.size()), &width, &height, &channels, 3);
  // stb_image returns null when it refuses a file, so this stops before the buffer is read.
  ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, int(w));
  EXPECT_EQ(height, int(h));
  for (std::size_t p = 0; p < std::size_t{w} * h; ++p) {
    const auto rgbe = rgbe_of(f32_from_half(halves[3 * p]), f32_from_half(halves[3 * p + 1]),
                              f32_from_half(halves[3 * p + 2]));
    for (int ch = 0; ch < 3; ++ch) {
      // Exact equality is fair here: an 8-bit mantissa times a power of two fits an f32 without
      // rounding.
      ASSERT_EQ(decoded[3 * p + ch], rgbe_value(rgbe[ch], rgbe[3])) << "pixel " << p << " channel " << ch;
      // The argument order matters: std::max returns its first argument when the comparison with a
      // NaN is false, so a NaN becomes 0 just like a negative value. Positive infinity survives
      // and is skipped below.
      const float value = std::max(0.0f, f32_from_half(halves[3 * p + ch]));
      if (std::isfinite(value)) {
        // Truncation loses less than one step of the shared exponent.
        EXPECT_LE(decoded[3 * p + ch], value);
        // For a black pixel the step is 2^-136, below the normal f32 range; the added 1e-30f keeps
        // the bound well clear of zero.
        EXPECT_LT(value - decoded[3 * p + ch], std::ldexp(1.0f, rgbe[3] - 136) + 1e-30f);
      }
    }
  }
  // Callers must therefore make the first red component one that codes to 0; both do it with
  // -infinity.
  EXPECT_EQ(decoded[0], 0.0f);
  stbi_image_free(decoded);
}

TEST(WriteHdr, StbImageReadsBackTheRgbeValues) {
  enum class Content { sky, random, flat };
  struct Case {
    std::uint32_t width, height;
    Content content;
  };
  const Case cases[] = {{64, 5, Content::sky},     {7, 3, Content::sky},    {1536, 2, Content::sky},
                        {1, 1, Content::sky},      {300, 4, Content::random}, {7, 2, Content::random},
                        {1000, 3, Content::flat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<std::uint16_t> halves;
    if (c.content == Content::sky) halves = sky_halves(c.width, c.height);
    if (c.content == Content::flat) halves = flat_halves(c.width, c.height, 0.3f);
    if (c.content == Content::random) {  // every bit pattern: NaNs, infinities, negatives too
      std::mt19937 random(c.width);
      for (std::size_t i = 0; i < std::size_t{c.width} * c.height * 3; ++i) {
        halves.push_back(static_cast<std::uint16_t>(random()));
      }
    }
    halves[0] = 0xFC00;  // -infinity, then NaN and a negative value: all black components
    // The 1x1 picture has just three halves, so it goes without these two. They are the green and
    // blue of the second pixel, whose red stays as it was.
    if (halves.size() > 5) halves[4] = 0x7E01, halves[5] = 0xBC00;
    expect_stb_reads_rgbe(write_hdr(c.width, c.height, halves), c.width, c.height, halves);
  }
}

// The file coded scanline after scanline on this thread from the pixel and channel coders.
std::vector<std::uint8_t> one_thread_hdr(std::uint32_t width, std::uint32_t height,
                                         const std::vector<std::uint16_t>& halves) {
  const std::string header = header_text(width, height);
  std::vector<std::uint8_t> out(header.begin(), header.end());
  // The same limits that the size table above pins down: 7 and 32768 are flat, 8 and 32767 are
  // coded.
  const bool coded = width >= 8 && width <= 32767;
  for (std::uint32_t y = 0; y < height; ++y) {
    // The channels start empty on each scanline, so no run crosses from one row into the next.
    std::array<std::vector<std::uint8_t>, 4> channels;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t p = std::size_t{y} * width + x;
      const auto rgbe = rgbe_of(f32_from_half(halves[3 * p]), f32_from_half(halves[3 * p + 1]),
                                f32_from_half(halves[3 * p + 2]));
      if (!coded) out.insert(out.end(), rgbe.begin(), rgbe.end());
      for (int c = 0; c < 4; ++c) channels[c].push_back(rgbe[c]);
    }
    if (!coded) continue;
    out.insert(out.end(), {2, 2, static_cast<std::uint8_t>(width >> 8),
                           static_cast<std::uint8_t>(width & 255)});
    for (const auto& channel : channels) write_rle_channel(channel, out);
  }
  return out;
}

TEST(WriteHdr, PicturesOfManyPiecesAreTheScanlinesCodedOneByOne) {
  struct Case {
    std::uint32_t width;
    bool random;  // every bit pattern, else a sky of runs and literals
  };
  // The run-length limits, the flat widths on either side, a strip's width, and a width
  // whose last piece is short.
  const Case cases[] = {{8, false},    {32767, false}, {7, false},     {32768, false},
                        {6144, false}, {5000, true},   {32768, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Four full pieces, and for the random pictures one more row, which leaves a last piece of a
    // single row.
    const std::uint32_t height = 4 * hdr_rows_per_piece(c.width) + (c.random ? 1 : 0);
    std::vector<std::uint16_t> halves = sky_halves(c.width, height);
    if (c.random) {
      std::mt19937 random(c.width);
      for (auto& h : halves) h = static_cast<std::uint16_t>(random());
    }
    halves[0] = 0xFC00;  // -infinity: stb's black first pixel below
    const auto file = write_hdr(c.width, height, halves);
    EXPECT_TRUE(file == one_thread_hdr(c.width, height, halves));
    // Equality alone would miss a mistake shared by both sides, since both use the same coders;
    // stb_image gives a separate opinion.
    expect_stb_reads_rgbe(file, c.width, height, halves);
  }
}

TEST(WriteHdr, ImageMagickReadsTheFile) {
  if (!test::tool_installed("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  for (std::uint32_t width : {7u, 96u}) {  // flat and run-length scanlines
    const auto file = write_hdr(width, 20, sky_halves(width, 20));
    const auto path = test::write_temp_file("strip" + std::to_string(width) + ".hdr", file);
    EXPECT_EQ(test::run_command("identify -regard-warnings '" + path.string() + "' >/dev/null"), 0);
    // The check has teeth: a cut file fails it.
    const auto cut = test::write_temp_file("cut.hdr", std::span(file).first(file.size() - 40));
    // If the cut file passed as well, the zero status above would say nothing about the scanlines.
    EXPECT_NE(test::run_command("identify -regard-warnings '" + cut.string() + "' >/dev/null 2>&1"), 0);
  }
}

// The first call has 23 halves where 4 * 2 * 3 = 24 are due. In the other two an empty buffer is
// the right size for the picture, so the zero dimension alone must stop them, as the expected
// message confirms.
TEST(WriteHdrDeathTest, BrokenPreconditionsStopTheProgram) {
  EXPECT_DEATH(write_hdr(4, 2, std::vector<std::uint16_t>(23)), "the pixels' size");
  EXPECT_DEATH(write_hdr(0, 2, {}), "a width and height of at least 1");
  EXPECT_DEATH(write_hdr(4, 0, {}), "a width and height of at least 1");
}

}  // namespace
}  // namespace caelumix
