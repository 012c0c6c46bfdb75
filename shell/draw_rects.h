#pragma once
// ImGui's rectangles (points, in the display's coordinates) as pixels of the render target.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>

namespace caelumix {

// Where ImGui's coordinates sit on the target: the display's top-left corner and the pixels
// per point.
struct TargetMapping {
  ImVec2 display_pos{0, 0};
  ImVec2 scale{1, 1};
  std::uint32_t width = 0;  // the target's size in pixels
  std::uint32_t height = 0;
};

struct PixelRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The pixels whose centres lie inside the clip rectangle (min x, min y, max x, max y), clamped
// to the target; none when that leaves nothing (an empty, inverted or NaN rectangle).
std::optional<PixelRect> scissor_rect(const ImVec4& clip, const TargetMapping& target);

// The rectangle from `min` to `max` in pixels as x, y, width, height, unclamped and unrounded.
std::array<float, 4> pixel_rect(ImVec2 min, ImVec2 max, const TargetMapping& target);

}  // namespace caelumix
