#pragma once
// The frame's paint callbacks: put into ImGui's draw lists as user callbacks, prepared and
// finished before the render pass in draw order, painted inside it at their place.

#include "shell/draw_rects.h"
#include "shell/paint_callback.h"

#include <imgui.h>

#include <memory>
#include <optional>
#include <vector>

namespace caelumix {

struct PaintCallbackEntry {
  ImVec2 min, max;  // the callback's rectangle, in points
  std::shared_ptr<PaintCallback> callback;
};

// The callbacks of one frame. A draw command refers to its entry by index.
class PaintCallbackList {
 public:
  // Adds `callback` to `list` at the list's current place and clip rectangle.
  void add(ImDrawList* list, ImVec2 min, ImVec2 max, std::shared_ptr<PaintCallback> callback);
  // The entry a draw command carries, or null when the command is no paint callback of ours.
  const PaintCallbackEntry* find(const ImDrawCmd& command) const;
  // The entries that `data` draws, in its draw order.
  std::vector<const PaintCallbackEntry*> in_draw_order(const ImDrawData& data) const;
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<PaintCallbackEntry> entries_;
};

// Prepares, then finishes, every callback that `data` draws, in draw order, holding the
// painter's lock for writing. Returns their command buffers, to be submitted before the
// frame's own.
std::vector<wgpu::CommandBuffer> prepare_paint_callbacks(const PaintCallbackList& callbacks,
                                                         const ImDrawData& data, Painter& painter,
                                                         const wgpu::Device& device,
                                                         const wgpu::Queue& queue,
                                                         const ScreenDescriptor& screen,
                                                         const wgpu::CommandEncoder& encoder);

// Where a callback paints: its rectangle as the viewport, its clip rectangle (the command's,
// within the rectangle) as the scissor. None when nothing of it is on the target.
std::optional<PaintInfo> paint_info(const PaintCallbackEntry& entry, const ImVec4& clip,
                                    const TargetMapping& target, const ScreenDescriptor& screen);

// Sets the viewport and scissor from `info` and paints the callback, holding the painter's lock
// for reading.
void paint_callback(const PaintCallbackEntry& entry, const PaintInfo& info,
                    const wgpu::RenderPassEncoder& pass, Painter& painter);

}  // namespace caelumix
