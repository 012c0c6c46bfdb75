#pragma once
// The window's WebGPU surface: made from the X11 window, configured at the framebuffer's size,
// and mended when it reports itself outdated or lost.

#include "core/gpu/gpu_context.h"
#include "shell/window_shell.h"

#include <cstdint>
#include <optional>

struct GLFWwindow;

namespace caelumix {

wgpu::Surface create_window_surface(const wgpu::Instance& instance, GLFWwindow* window);

struct SurfaceFormat {
  WGPUTextureFormat format = WGPUTextureFormat_Undefined;
  WGPUCompositeAlphaMode alpha = WGPUCompositeAlphaMode_Auto;
};

// An 8-bit format without sRGB in its name when offered (ImGui's colours are sRGB values
// already), else the surface's first; opaque alpha when offered. Undefined format: the surface
// offers none.
SurfaceFormat choose_surface_format(const wgpu::Surface& surface, const wgpu::Adapter& adapter);

// Whether what is written to a surface of `format` on `backend` reaches the screen sRGB-encoded.
bool surface_encodes_srgb(WGPUTextureFormat format, WGPUBackendType backend);

// Why the surface gave no texture, or nothing when it gave one.
std::optional<SurfaceError> surface_error_of(WGPUSurfaceGetCurrentTextureStatus status);

// What the shell does about a surface error, given the hook's answer. The frame is skipped
// either way.
struct SurfaceRecovery {
  bool configure = false;    // configure the surface again before the next frame
  bool new_surface = false;  // make a new surface from the window first
  friend bool operator==(const SurfaceRecovery&, const SurfaceRecovery&) = default;
};
SurfaceRecovery surface_recovery(SurfaceError error, SurfaceErrorAction action);

// The surface with its configuration. Unconfigures it when it goes, which must be before the
// window is destroyed.
class WindowSurface {
 public:
  WindowSurface(const GpuContext& gpu, GLFWwindow* window, wgpu::Surface surface,
                SurfaceFormat format);
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;
  ~WindowSurface();

  // Configures the surface for `width` x `height` pixels unless it already is.
  void fit(uint32_t width, uint32_t height);

  struct Acquired {
    wgpu::Texture texture;              // empty when `error` is set
    std::optional<SurfaceError> error;
    bool suboptimal = false;            // usable, but to be configured again after it
  };
  Acquired acquire();
  void present();
  // Carries out a recovery: the next fit() configures again, after making a new surface when
  // asked to.
  void recover(const SurfaceRecovery& recovery);

  const SurfaceFormat& format() const { return format_; }

 private:
  void unconfigure();

  const GpuContext& gpu_;
  GLFWwindow* window_;
  wgpu::Surface surface_;
  SurfaceFormat format_;
  bool configured_ = false;
  bool stale_ = false;  // configured, but to be configured again
  uint32_t width_ = 0, height_ = 0;
};

}  // namespace caelumix
