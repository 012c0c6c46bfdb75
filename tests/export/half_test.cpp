// Halves both ways: f32 to binary16 with its rounding, and the one exact widening back that
// the writers and the GPU face readback share.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/export/half.h"
#include "tests/support/decoders.h"

namespace caelumix {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(HalfFromF32, RoundsHalfUpAndNeverOverflows) {
  struct Case {
    float in;
    std::uint16_t out;
  };
  const Case cases[] = {
      {1.0f, 0x3C00},
      {0.5f, 0x3800},
      {0.1f, 0x2E66},
      {1.0f + 0x1p-11f, 0x3C01},  // a tie rounds up, not to even
      {1.0f + 0x1p-10f + 0x1p-11f, 0x3C02},
      {2.0f - 0x1p-23f, 0x4000},  // the carry steps into the exponent
      {65504.0f, 0x7BFF},
      {65520.0f, 0x7BFF},
      {1e6f, 0x7BFF},
      {-3.0f, 0},
      {NaN, 0},
      {INF, 0},
      {-INF, 0},
      {0.0f, 0},
      {-0.0f, 0x8000},
      {0x1p-14f, 0x0400},  // the smallest normal
      {0x1p-24f, 0x0001},
      {0x1p-25f, 0x0001},  // the smallest subnormal, by rounding up
      {0x1p-26f, 0},
      {0x1p-25f - 0x1p-40f, 0},
      {3.0f * 0x1p-25f, 0x0002},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(half_from_f32(c.in), c.out) << "value " << c.in;
  }
}

TEST(F32FromHalf, WidensExactly) {
  EXPECT_EQ(f32_from_half(0x3C00), 1.0f);
  EXPECT_EQ(f32_from_half(0x0001), 0x1p-24f);
  EXPECT_EQ(f32_from_half(0x7BFF), 65504.0f);
  EXPECT_EQ(f32_from_half(0xC000), -2.0f);
  EXPECT_TRUE(std::isinf(f32_from_half(0x7C00)));
  EXPECT_TRUE(std::isnan(f32_from_half(0x7E00)));
  for (std::uint32_t h = 0; h < 0x7C00; ++h) {  // every finite positive half goes back unchanged
    ASSERT_EQ(half_from_f32(f32_from_half(static_cast<std::uint16_t>(h))), h);
  }
}

TEST(F32FromHalf, EveryHalfIsItsValueByDefinition) {
  int wrong = 0;
  for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
    const auto half = static_cast<std::uint16_t>(h);
    const float got = f32_from_half(half);
    const float want = test::reference_f32_from_half(half);
    const auto got_bits = std::bit_cast<std::uint32_t>(got);
    if (std::isnan(want)) {
      // A NaN keeps its sign and its payload in the top bits of the f32 mantissa.
      const bool same = std::isnan(got) && std::signbit(got) == std::signbit(want) &&
                        (got_bits & 0x7FFFFFu) == std::uint32_t{half & 0x3FFu} << 13;
      if (!same && wrong++ < 8) ADD_FAILURE() << std::hex << "half 0x" << h << " gives bits 0x" << got_bits;
      continue;
    }
    // Bit for bit, so that -0 and +0 count as different.
    if (got_bits != std::bit_cast<std::uint32_t>(want) && wrong++ < 8) {
      ADD_FAILURE() << std::hex << "half 0x" << h << " gives " << got << " instead of " << want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace caelumix
