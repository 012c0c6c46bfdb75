// Where ImGui's clip rectangles and paint callbacks land on the target, in pixels: scissors
// hold the pixels whose centres are inside, clamped to the target; a callback's viewport is its
// whole rectangle and its scissor its clip within the rectangle.
#include "shell/draw_rects.h"
#include "shell/paint_callbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace caelumix {
namespace {

// Origin at zero and one pixel a point, so in the cases that use it points and pixels are the same
// numbers.
const TargetMapping window{{0, 0}, {1, 1}, 320, 200};

TEST(PaintGeometry, ScissorsHoldThePixelsWhoseCentresAreInsideClampedToTheTarget) {
  // NaN compares false with everything, so a check for min above max alone would let it through;
  // its case expects no scissor.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    ImVec4 clip;
    TargetMapping target;
    std::optional<PixelRect> scissor;
  };
  // Pixel 10 has its centre at 10.5. The fractional clip takes x from 10.4 to 20.5: centres 10.5
  // to 19.5 are in and 20.5, on the far edge, is out, so 10 columns from 10. In y, 10.6 misses row
  // 10, leaving rows 11 to 29, 19 of them. In the offset case x is (110 - 100) * 2 = 20 to (120 -
  // 100) * 2 = 40.
  const Case cases[] = {
      {"the whole target", {0, 0, 320, 200}, window, PixelRect{0, 0, 320, 200}},
      {"past every edge", {-10, -5, 400, 300}, window, PixelRect{0, 0, 320, 200}},
      {"fractional edges", {10.4f, 10.6f, 20.5f, 30.5f}, window, PixelRect{10, 11, 10, 19}},
      {"no pixel centre inside", {10.6f, 10, 11.4f, 20}, window, std::nullopt},
      {"empty", {50, 50, 50, 80}, window, std::nullopt},
      {"inverted", {60, 50, 50, 80}, window, std::nullopt},
      {"NaN", {nan, 0, 100, 100}, window, std::nullopt},
      {"right of the target", {400, 0, 500, 100}, window, std::nullopt},
      {"offset display, two pixels a point", {110, 60, 120, 70}, {{100, 50}, {2, 2}, 640, 400},
       PixelRect{20, 20, 20, 20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scissor_rect(c.clip, c.target), c.scissor) << c.name;
  }
}

TEST(PaintGeometry, ACallbacksViewportIsItsRectangleAndItsScissorItsClipWithinIt) {
  struct Case {
    const char* name;
    ImVec2 min, max;
    ImVec4 clip;
    TargetMapping target;
    std::vector<float> viewport;  // empty: nothing painted
    std::vector<uint32_t> scissor;
  };
  // The viewport is not clamped: from 290 to 350 it stays 60 wide on a 320 wide target, so the
  // picture keeps its scale, and only the scissor is cut to 30.
  const Case cases[] = {
      {"whole", {160, 20}, {260, 100}, {0, 0, 320, 200}, window, {160, 20, 100, 80},
       {160, 20, 100, 80}},
      {"clipped to its left half", {160, 120}, {300, 190}, {160, 120, 230, 190}, window,
       {160, 120, 140, 70}, {160, 120, 70, 70}},
      {"past the right edge", {290, 20}, {350, 60}, {0, 0, 320, 200}, window, {290, 20, 60, 40},
       {290, 20, 30, 40}},
      {"clip outside the rectangle", {10, 10}, {50, 50}, {60, 60, 100, 100}, window, {}, {}},
      {"empty rectangle", {10, 10}, {10, 50}, {0, 0, 320, 200}, window, {}, {}},
      {"two pixels a point", {10, 20}, {30, 25}, {0, 0, 160, 100}, {{0, 0}, {2, 2}, 320, 200},
       {20, 40, 40, 10}, {20, 40, 40, 10}},
  };
  const ScreenDescriptor screen{320, 200, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PaintCallbackEntry entry{c.min, c.max, nullptr};
    const std::optional<PaintInfo> info = paint_info(entry, c.clip, c.target, screen);
    if (c.viewport.empty()) {
      EXPECT_FALSE(info);
      continue;
    }
    // Stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(info);
    // Copied into vectors because raw arrays would compare by address.
    EXPECT_EQ(std::vector<float>(info->viewport, info->viewport + 4), c.viewport);
    EXPECT_EQ(std::vector<uint32_t>(info->clip, info->clip + 4), c.scissor);
    EXPECT_EQ(info->screen.width, 320u);
  }
}

}  // namespace
}  // namespace caelumix
