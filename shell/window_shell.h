#pragma once
// The native window and its event loop: a GLFW window with a WebGPU surface, presenting one
// frame per turn of the loop. The application object draws into each frame through update().

#include "core/gpu/gpu_context.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

namespace caelumix {

struct WindowOptions {
  std::string title = "Caelumix";
  int width = 1440;  // inner size, in screen coordinates
  int height = 880;
  int min_width = 900;
  int min_height = 560;
  bool drag_and_drop = true;
};

// What the application gets to draw with: the window's device and the surface's format.
struct RenderState {
  const GpuContext& gpu;
  WGPUTextureFormat surface_format;
  // True when the surface itself turns linear values into sRGB on the way to the screen; false
  // when it shows the values written, so the colours written must already be sRGB-encoded.
  bool surface_encodes_srgb;
  // The native window, for GUI toolkits that install their own input callbacks on it.
  GLFWwindow* window;
};

// One frame: the surface texture's view, already cleared to the app's clear colour, and the
// frame's command encoder, submitted after update() returns.
class ShellFrame {
 public:
  const RenderState& render_state;
  const wgpu::TextureView& target;
  const wgpu::CommandEncoder& encoder;
  uint32_t width;   // of the surface texture, in pixels
  uint32_t height;
  uint64_t index;   // 0 for the first frame presented
  std::vector<std::string> dropped_files;  // files dropped on the window since the last frame

  void set_title(const std::string& title) { new_title = title; }
  void close() { close_requested = true; }
  // The X11 window id, for screenshots of this window.
  unsigned long x11_window() const { return x11_window_id; }

  std::string new_title;
  bool close_requested = false;
  unsigned long x11_window_id = 0;
};

class ShellApp {
 public:
  virtual ~ShellApp() = default;
  virtual void update(ShellFrame& frame) = 0;
  // What the frame is cleared to before update() draws, unmultiplied RGBA 0..1, in the
  // surface's own encoding (sRGB values unless surface_encodes_srgb).
  virtual WGPUColor clear_colour() const { return {12 / 255.0, 12 / 255.0, 12 / 255.0, 180 / 255.0}; }
};

// Called once the window exists. `state` is null when no GPU could be reached; the creator then
// fails with its message (`gpu_error` says why the GPU layer failed).
using AppCreator = std::function<GpuResult<std::unique_ptr<ShellApp>>(
    const RenderState* state, const std::string& gpu_error)>;

// Opens the window, makes the app, runs frames until the window is closed. A failure (no
// window system, no GPU, the creator's error) comes back as its one-sentence message.
GpuResult<bool> run_window(const WindowOptions& options, const AppCreator& create_app);

}  // namespace caelumix
