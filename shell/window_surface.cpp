#include "shell/window_surface.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

// GLFW's X11 accessors, declared here with plain types so that no X11 header is needed:
// Display* is passed on as an opaque pointer and Window is an unsigned long XID.
extern "C" void* glfwGetX11Display(void);
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace caelumix {

wgpu::Surface create_window_surface(const wgpu::Instance& instance, GLFWwindow* window) {
  WGPUSurfaceSourceXlibWindow source{};
  source.chain.sType = WGPUSType_SurfaceSourceXlibWindow;
  source.display = glfwGetX11Display();
  source.window = glfwGetX11Window(window);
  WGPUSurfaceDescriptor desc{};
  desc.nextInChain = &source.chain;
  desc.label = wgpu::str("window surface");
  return wgpu::Surface::adopt(wgpuInstanceCreateSurface(instance.get(), &desc));
}

SurfaceFormat choose_surface_format(const wgpu::Surface& surface, const wgpu::Adapter& adapter) {
  SurfaceFormat choice;
  WGPUSurfaceCapabilities caps{};
  if (wgpuSurfaceGetCapabilities(surface.get(), adapter.get(), &caps) != WGPUStatus_Success) {
    return choice;
  }
  std::vector<WGPUTextureFormat> formats(caps.formats, caps.formats + caps.formatCount);
  for (WGPUTextureFormat preferred : {WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_BGRA8Unorm}) {
    if (std::find(formats.begin(), formats.end(), preferred) != formats.end()) {
      choice.format = preferred;
      break;
    }
  }
  if (choice.format == WGPUTextureFormat_Undefined && !formats.empty()) choice.format = formats[0];
  for (size_t i = 0; i < caps.alphaModeCount; ++i) {
    if (caps.alphaModes[i] == WGPUCompositeAlphaMode_Opaque) choice.alpha = WGPUCompositeAlphaMode_Opaque;
  }
  wgpuSurfaceCapabilitiesFreeMembers(caps);
  return choice;
}

bool surface_encodes_srgb(WGPUTextureFormat format, WGPUBackendType backend) {
  // Measured: Dawn's desktop OpenGL backend sRGB-encodes what it presents even from an
  // RGBA8Unorm surface; OpenGL ES and the other backends show the values as written.
  return format == WGPUTextureFormat_RGBA8UnormSrgb || format == WGPUTextureFormat_BGRA8UnormSrgb ||
         backend == WGPUBackendType_OpenGL;
}

std::optional<SurfaceError> surface_error_of(WGPUSurfaceGetCurrentTextureStatus status) {
  switch (status) {
    case WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal:
    case WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal:
      return std::nullopt;
    case WGPUSurfaceGetCurrentTextureStatus_Timeout:
      return SurfaceError::timeout;
    case WGPUSurfaceGetCurrentTextureStatus_Outdated:
      return SurfaceError::outdated;
    case WGPUSurfaceGetCurrentTextureStatus_Lost:
      return SurfaceError::lost;
    default:
      return SurfaceError::other;
  }
}

SurfaceRecovery surface_recovery(SurfaceError error, SurfaceErrorAction action) {
  if (action == SurfaceErrorAction::recreate_surface) return {true, true};
  // Whatever the hook says, an outdated or lost surface would give no frame ever again as it
  // is: it is configured again (a lost one made anew) so that the window keeps drawing.
  if (error == SurfaceError::outdated) return {true, false};
  if (error == SurfaceError::lost) return {true, true};
  return {};
}

WindowSurface::WindowSurface(const GpuContext& gpu, GLFWwindow* window, wgpu::Surface surface,
                             SurfaceFormat format)
    : gpu_(gpu), window_(window), surface_(std::move(surface)), format_(format) {}

WindowSurface::~WindowSurface() { unconfigure(); }

void WindowSurface::unconfigure() {
  if (configured_ && surface_) wgpuSurfaceUnconfigure(surface_.get());
  configured_ = false;
}

void WindowSurface::fit(uint32_t width, uint32_t height) {
  if (configured_ && !stale_ && width == width_ && height == height_) return;
  if (!surface_) {
    surface_ = create_window_surface(gpu_.instance, window_);
    if (!surface_) return;
  }
  WGPUSurfaceConfiguration config{};
  config.device = gpu_.device.get();
  config.format = format_.format;
  config.usage = WGPUTextureUsage_RenderAttachment;
  config.width = width;
  config.height = height;
  config.alphaMode = format_.alpha;
  config.presentMode = WGPUPresentMode_Fifo;  // vertical sync; every surface offers it
  wgpuSurfaceConfigure(surface_.get(), &config);
  configured_ = true;
  stale_ = false;
  width_ = width;
  height_ = height;
}

WindowSurface::Acquired WindowSurface::acquire() {
  Acquired acquired;
  if (!surface_ || !configured_) {
    acquired.error = SurfaceError::lost;
    return acquired;
  }
  WGPUSurfaceTexture current{};
  wgpuSurfaceGetCurrentTexture(surface_.get(), &current);
  auto texture = wgpu::Texture::adopt(current.texture);
  acquired.error = surface_error_of(current.status);
  if (!acquired.error) acquired.texture = std::move(texture);
  acquired.suboptimal = current.status == WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal;
  return acquired;
}

void WindowSurface::present() {
  wgpuSurfacePresent(surface_.get());
}

void WindowSurface::recover(const SurfaceRecovery& recovery) {
  if (recovery.new_surface) {
    unconfigure();
    surface_.reset();  // fit() makes the new one
  } else if (recovery.configure) {
    stale_ = true;  // fit() configures again
  }
}

}  // namespace caelumix
