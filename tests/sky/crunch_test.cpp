/*
 * Checks how a list of sRGB colours becomes a small OKLab palette: a column of greys from black to
 * white, followed by ramps of equal length, one for each hue picked. Hue candidates are drained
 * from a cursor and checked on their own, then the finished palette is checked by position, since
 * the greys come first and the ramps follow in the order their hues were picked. The size asked
 * for is mostly an upper bound: columns share one length, so a remainder is dropped, while
 * requests below two still give two greys.
 */
#include "core/sky/crunch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace caelumix {
namespace {

constexpr Srgb8 CAL_RED{160, 20, 15}, CAL_GREEN{30, 140, 30}, CAL_BLUE{20, 45, 170};

float hue_of(const OkLab& e) { return std::atan2(e.b, e.a); }

std::vector<HueCandidate> candidates(const std::vector<Srgb8>& colours) {
  std::vector<HueCandidate> out;
  HueCursor cursor{colours};
  while (auto c = next_hue(cursor)) out.push_back(*c);
  return out;
}

// Needs a count of at least 2, because the step divides by count - 1. Five greys, for example,
// have L 0, 0.25, 0.5, 0.75 and 1.
void expect_greys(const std::vector<OkLab>& entries, size_t first, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const OkLab& e = entries.at(first + i);
    EXPECT_FLOAT_EQ(e.L, static_cast<float>(i) / static_cast<float>(count - 1)) << "grey " << i;
    EXPECT_EQ(e.a, 0.0f);
    EXPECT_EQ(e.b, 0.0f);
  }
}

TEST(CrunchPalette, SmallCountsAreGreysWhateverTheColours) {
  const std::vector<Srgb8> colourful{CAL_RED, CAL_GREEN, CAL_BLUE};
  for (uint32_t n : {0u, 1u, 2u}) {
    const auto two = palette_from_colours(colourful, n);
    ASSERT_EQ(two.size(), 2u) << n;
    expect_greys(two, 0, 2);
  }
  const auto three = palette_from_colours(colourful, 3);
  ASSERT_EQ(three.size(), 3u);
  expect_greys(three, 0, 3);
}

TEST(CrunchPalette, GreysOnlyGiveAtMostSixtyFourGreys) {
  // The last colour is slightly off grey, yet it too must yield no candidate.
  const std::vector<Srgb8> greys{{0, 0, 0}, {128, 128, 128}, {255, 255, 255}, {100, 102, 104}};
  EXPECT_TRUE(candidates(greys).empty());
  const auto entries = palette_from_colours(greys, 256);
  ASSERT_EQ(entries.size(), 64u);
  expect_greys(entries, 0, 64);
  EXPECT_EQ(palette_from_colours({}, 10).size(), 10u);
}

TEST(CrunchPalette, CalibrationColoursGiveBlueGreenRedRamps) {
  const auto cands = candidates({CAL_RED, CAL_GREEN, CAL_BLUE});
  ASSERT_EQ(cands.size(), 3u);
  // Candidates keep the order of the input, so blue is at index 2 here, but its higher chroma puts
  // its ramp first in the palette.
  EXPECT_NEAR(cands[2].chroma, 0.1980f, 1e-4f);
  EXPECT_NEAR(cands[2].hue, -1.6362f, 1e-4f);
  EXPECT_NEAR(cands[0].chroma, 0.1733f, 1e-4f);
  EXPECT_NEAR(cands[0].hue, 0.5035f, 1e-4f);
  EXPECT_NEAR(cands[1].chroma, 0.1733f, 1e-4f);
  EXPECT_NEAR(cands[1].hue, 2.4926f, 1e-4f);

  // Three hues and the greys make four columns, and 32 / 4 gives 8 rows.
  const auto entries = palette_from_colours(std::vector<Srgb8>{CAL_RED, CAL_GREEN, CAL_BLUE}, 32);
  ASSERT_EQ(entries.size(), 32u);
  expect_greys(entries, 0, 8);
  const float hues[] = {cands[2].hue, cands[1].hue, cands[0].hue};  // blue, green, red
  for (int ramp = 0; ramp < 3; ++ramp) {
    for (int j = 1; j <= 8; ++j) {
      const OkLab& e = entries[8 + ramp * 8 + (j - 1)];
      // Dividing by 9 keeps the eight steps between 1/9 and 8/9, so no ramp repeats the black and
      // white of the grey column.
      EXPECT_FLOAT_EQ(e.L, static_cast<float>(j) / 9.0f);
      EXPECT_NEAR(hue_of(e), hues[ramp], 1e-4f) << "ramp " << ramp << " step " << j;
    }
  }
}

TEST(CrunchPalette, StopsPickingHuesCloserThanTheThreshold) {
  // A landscape's colours: gradient, sun, clouds, terrain and water.
  const std::vector<Srgb8> colours{{0x1d, 0x20, 0x26}, {0x6a, 0x8f, 0xb8}, {0x9f, 0xb4, 0xd0}, {0xff, 0xf2, 0xdc},
                                   {0xff, 0xff, 0xff}, {0x8a, 0x93, 0xa6}, {0x7a, 0x6a, 0x4c}, {0x9c, 0x8a, 0x70},
                                   {0x5c, 0x52, 0x4a}, {0xee, 0xf0, 0xf4}, {0x1a, 0x33, 0x40}};
  EXPECT_EQ(candidates(colours).size(), 7u);
  const auto entries = palette_from_colours(colours, 16);
  ASSERT_EQ(entries.size(), 15u);  // 5 greys, then two ramps of 5
  expect_greys(entries, 0, 5);
  // Offset 2 is the middle step of a ramp of five.
  EXPECT_NEAR(hue_of(entries[5 + 2]), -1.8929f, 1e-3f);  // #6a8fb8 first
  EXPECT_NEAR(hue_of(entries[10 + 2]), 1.3424f, 1e-3f);  // then #9c8a70, not the more colourful #7a6a4c
}

TEST(CrunchPalette, SameHueTwiceGivesOneRamp) {
  const auto entries = palette_from_colours(std::vector<Srgb8>{CAL_BLUE, CAL_BLUE, CAL_BLUE}, 9);
  // u 3, columns min(3, 1 + 1) = 2, rows 4: four greys and one blue ramp.
  ASSERT_EQ(entries.size(), 8u);
  for (size_t i = 4; i < 8; ++i) EXPECT_NEAR(hue_of(entries[i]), -1.6362f, 1e-4f);
}

TEST(CrunchPalette, NineHuesFillTenColumnsAndStayDisplayable) {
  // Nine hues spread round the circle, built in OKLab and turned into bytes.
  std::vector<Srgb8> colours;
  auto encode = [](float x) {
    // Clamping comes first, since a negative base would make pow return NaN.
    x = std::clamp(x, 0.0f, 1.0f);
    const float s = x <= 0.0031308f ? x * 12.92f : 1.055f * std::pow(x, 1 / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(s * 255));
  };
  for (int i = 0; i < 9; ++i) {
    const float h = static_cast<float>(i) * 6.2831855f / 9;
    const LinearRgb c = linear_from_oklab({0.7f, 0.08f * std::cos(h), 0.08f * std::sin(h)});
    colours.push_back({encode(c.r), encode(c.g), encode(c.b)});
  }
  ASSERT_EQ(candidates(colours).size(), 9u);
  const auto entries = palette_from_colours(colours, 256);
  // 256 / 10 leaves 6 entries over, which are not filled.
  ASSERT_EQ(entries.size(), 250u);  // u 16, ten columns of 25
  // Starts past the 25 greys; the small tolerance below allows for float rounding in the
  // conversion.
  for (size_t i = 25; i < entries.size(); ++i) {
    const LinearRgb c = linear_from_oklab(entries[i]);
    for (float x : {c.r, c.g, c.b}) {
      EXPECT_GE(x, -0.0001f) << i;
      EXPECT_LE(x, 1.0001f) << i;
    }
  }
}

}  // namespace
}  // namespace caelumix
