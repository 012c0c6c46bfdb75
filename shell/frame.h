#pragma once
// What one frame of the window offers the application besides ImGui itself. The window shell
// implements it; tests drive an application headless with a recording implementation.

#include "shell/paint_callback.h"

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace caelumix {

// A file dropped on the window.
struct DroppedFile {
  std::optional<std::filesystem::path> path;
  std::string name;                                // as the window system names it
  std::optional<std::vector<std::uint8_t>> bytes;  // when the drop carries the content itself
};

class Frame {
 public:
  virtual ~Frame() = default;
  // The files dropped on the window since the last frame, in the order they came.
  virtual const std::vector<DroppedFile>& dropped_files() const = 0;
  // Asks for the next frame at once, without waiting for input.
  virtual void request_repaint() = 0;
  // Physical pixels per ImGui point.
  virtual float pixels_per_point() const = 0;
  // The window's title from this frame on.
  virtual void set_title(const std::string& title) = 0;
  // Paints `callback` over the rectangle from `min` to `max` (points) of `list`, in the list's
  // draw order. The frame keeps the callback alive until it has been painted.
  virtual void add_paint_callback(ImDrawList* list, ImVec2 min, ImVec2 max,
                                  std::shared_ptr<PaintCallback> callback) = 0;
};

}  // namespace caelumix
