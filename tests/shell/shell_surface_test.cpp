// The window surface without a window: what a failed frame leads to, given the error hook's
// answer, and the values the surface is cleared with.
#include "shell/srgb.h"
#include "shell/window_surface.h"

#include <gtest/gtest.h>

namespace caelumix {
namespace {

// Puts enum values and byte colours straight into three translations and compares the answers, so
// the tests share no state and can run in any order. A frame's texture status first becomes an
// optional error, where no value means that the frame can go on. An error and the hook's action
// then become a recovery of two flags, checked pair by pair in a table. Clear colours are checked
// from the inside out: first the sRGB curve alone, then the clear value built with it.
TEST(WindowSurface, OutdatedAndLostSurfacesAreMendedWhateverTheHookAnswers) {
  using E = SurfaceError;
  using A = SurfaceErrorAction;
  struct Case {
    SurfaceError error;
    SurfaceErrorAction action;
    SurfaceRecovery recovery;
  };
  // With skip_frame only outdated and lost set a flag, so skipping cannot leave such a surface
  // unmended.
  const Case cases[] = {
      {E::timeout, A::skip_frame, {false, false}},
      {E::out_of_memory, A::skip_frame, {false, false}},
      {E::other, A::skip_frame, {false, false}},
      {E::outdated, A::skip_frame, {true, false}},
      {E::lost, A::skip_frame, {true, true}},
      {E::timeout, A::recreate_surface, {true, true}},
      {E::outdated, A::recreate_surface, {true, true}},
      {E::lost, A::recreate_surface, {true, true}},
      {E::other, A::recreate_surface, {true, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(surface_recovery(c.error, c.action), c.recovery)
        << int(c.error) << " answered " << int(c.action);
  }
}

TEST(WindowSurface, TextureStatusesMapToTheirErrors) {
  EXPECT_EQ(surface_error_of(WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal), std::nullopt);
  // A suboptimal surface still delivers a texture, so it counts as success.
  EXPECT_EQ(surface_error_of(WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal), std::nullopt);
  EXPECT_EQ(surface_error_of(WGPUSurfaceGetCurrentTextureStatus_Timeout), SurfaceError::timeout);
  EXPECT_EQ(surface_error_of(WGPUSurfaceGetCurrentTextureStatus_Outdated), SurfaceError::outdated);
  EXPECT_EQ(surface_error_of(WGPUSurfaceGetCurrentTextureStatus_Lost), SurfaceError::lost);
  EXPECT_EQ(surface_error_of(WGPUSurfaceGetCurrentTextureStatus_Error), SurfaceError::other);
}

TEST(WindowSurface, ClearValuesAreTheBytesOrTheirLinearValues) {
  // The sRGB curve's published values.
  EXPECT_DOUBLE_EQ(srgb_to_linear(0), 0.0);
  EXPECT_DOUBLE_EQ(srgb_to_linear(255), 1.0);
  // 10 / 255 = 0.0392 is below the curve's 0.04045 threshold, so it is only divided by 12.92.
  EXPECT_NEAR(srgb_to_linear(10), 0.0030353, 1e-7);  // on the linear part
  EXPECT_NEAR(srgb_to_linear(128), 0.2158605, 1e-7);
  EXPECT_NEAR(srgb_to_linear(188), 0.5028865, 1e-7);

  const WGPUColor as_written = surface_clear_value({12, 12, 12, 180}, false, false);
  EXPECT_DOUBLE_EQ(as_written.r, 12 / 255.0);
  EXPECT_DOUBLE_EQ(as_written.a, 180 / 255.0);
  const WGPUColor encoded = surface_clear_value({128, 188, 10, 255}, true, false);
  EXPECT_NEAR(encoded.r, 0.2158605, 1e-7);
  EXPECT_NEAR(encoded.g, 0.5028865, 1e-7);
  EXPECT_NEAR(encoded.b, 0.0030353, 1e-7);
  // Alpha 51 / 255 = 0.2 scales the colours but not itself, or it would come out as 0.04.
  const WGPUColor premultiplied = surface_clear_value({200, 100, 50, 51}, false, true);
  EXPECT_DOUBLE_EQ(premultiplied.r, 200 / 255.0 * 0.2);
  EXPECT_DOUBLE_EQ(premultiplied.b, 50 / 255.0 * 0.2);
  EXPECT_DOUBLE_EQ(premultiplied.a, 0.2);
}

}  // namespace
}  // namespace caelumix
