/*
 * Converts ImGui rectangles from points to target pixels by taking off the display's corner and
 * multiplying by the scale. Scissor rectangles end as whole pixels inside the target, while paint
 * rectangles stay fractional and may reach past it.
 */
#include "shell/draw_rects.h"

#include <algorithm>
#include <cmath>

namespace caelumix {

namespace {

// The first pixel whose centre is at or past `edge` (pixels), clamped to [0, size].
std::uint32_t first_pixel_at(double edge, std::uint32_t size) {
  // Pixel n has its centre at n + 0.5, so an edge at 2.5 gives pixel 2 and one at 2.6 gives pixel
  // 3. The clamp must come before the cast, since converting a negative or too large double to
  // unsigned is undefined.
  const double first = std::ceil(edge - 0.5);
  return static_cast<std::uint32_t>(std::clamp(first, 0.0, static_cast<double>(size)));
}

}  // namespace

std::optional<PixelRect> scissor_rect(const ImVec4& clip, const TargetMapping& target) {
  const double left = (double(clip.x) - target.display_pos.x) * target.scale.x;
  const double top = (double(clip.y) - target.display_pos.y) * target.scale.y;
  const double right = (double(clip.z) - target.display_pos.x) * target.scale.x;
  const double bottom = (double(clip.w) - target.display_pos.y) * target.scale.y;
  if (!(left < right) || !(top < bottom)) return std::nullopt;  // NaN fails too
  const std::uint32_t x0 = first_pixel_at(left, target.width);
  const std::uint32_t x1 = first_pixel_at(right, target.width);
  const std::uint32_t y0 = first_pixel_at(top, target.height);
  const std::uint32_t y1 = first_pixel_at(bottom, target.height);
  // A sliver that covers no pixel centre, such as 2.6 to 3.4, has both bounds at 3 and ends here,
  // as does a rectangle wholly off the target.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

std::array<float, 4> pixel_rect(ImVec2 min, ImVec2 max, const TargetMapping& target) {
  const float x = (min.x - target.display_pos.x) * target.scale.x;
  const float y = (min.y - target.display_pos.y) * target.scale.y;
  return {x, y, (max.x - min.x) * target.scale.x, (max.y - min.y) * target.scale.y};
}

}  // namespace caelumix
