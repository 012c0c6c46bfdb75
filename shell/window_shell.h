#pragma once
// The native window and its event loop: a GLFW window with a WebGPU surface and Dear ImGui,
// drawn by our own WebGPU renderer of ImGui's draw lists. The loop sleeps until input arrives
// or the application asks for a repaint. It knows nothing of what the application shows.

#include "core/gpu/gpu_context.h"
#include "shell/frame.h"
#include "shell/paint_callback.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct GLFWwindow;

namespace caelumix {

struct WindowOptions {
  std::string title = "Caelumix";
  int width = 1440;  // inner size, in points
  int height = 880;
  int min_width = 900;
  int min_height = 560;
  bool drag_and_drop = true;
};

// Why the surface gave no frame.
enum class SurfaceError : uint8_t { timeout, outdated, lost, out_of_memory, other };
enum class SurfaceErrorAction : uint8_t { skip_frame, recreate_surface };
using SurfaceErrorHook = std::function<SurfaceErrorAction(SurfaceError)>;

struct ShellOptions {
  WindowOptions window;
  // Asked whenever the surface cannot give a frame. Whatever it answers, a surface that is
  // outdated or lost is configured again before the next frame.
  SurfaceErrorHook on_surface_error;
  // For tests and tools that drive the window from outside: called once with the window as soon
  // as it is open, before the GPU and the app are made. The shell keeps the window's user
  // pointer and callbacks; a hook that swaps a callback puts it back.
  std::function<void(GLFWwindow*)> window_hook;
};

// The window's GPU, for the application's creator.
struct RenderState {
  const GpuContext& gpu;
  WGPUTextureFormat surface_format;
  // True when the surface turns linear values into sRGB on its way to the screen; false when it
  // shows the values written, so what is drawn must already be sRGB-encoded.
  bool surface_encodes_srgb;
  std::shared_ptr<Painter> painter;
};

// The application that the shell runs: one update a frame, between ImGui's NewFrame and Render,
// on the one GUI thread. Every other operation has a default.
class ShellApp {
 public:
  virtual ~ShellApp() = default;
  virtual void update(Frame& frame) = 0;
  // Keeps the app's settings (the shell keeps none of its own): called after a frame once the
  // auto-save interval has passed since the last call, and when the window closes.
  virtual void save() {}
  // When the window has closed, after the last save(), before the app is dropped.
  virtual void on_exit() {}
  virtual std::chrono::seconds auto_save_interval() const { return std::chrono::seconds(30); }
  // Unmultiplied sRGB bytes, seen where nothing is drawn.
  virtual std::array<uint8_t, 4> clear_colour() const { return {12, 12, 12, 180}; }
  // Whether ImGui keeps its own memory (window positions, panel widths) for the run; false:
  // its settings are dropped whenever ImGui would keep them. No run keeps them on disk.
  virtual bool keep_gui_memory() const { return true; }
  // Sees the frame's raw input before ImGui does: called once the window's input is in
  // ImGui::GetIO(), before ImGui::NewFrame.
  virtual void raw_input_hook() {}
};

// What the creator gets: the render state, or null when no GPU could be reached (then
// `gpu_error` says why).
struct CreationContext {
  const RenderState* render_state = nullptr;
  std::string gpu_error;
};
using AppCreator = std::function<GpuResult<std::unique_ptr<ShellApp>>(const CreationContext& context)>;

// Opens the window (`app_name` is its X11 class), makes the app, runs frames until the window
// is closed. A failure (no window system, the creator's error) comes back as its one-sentence
// message.
GpuResult<bool> run_shell(const std::string& app_name, const ShellOptions& options,
                          const AppCreator& create_app);

}  // namespace caelumix
