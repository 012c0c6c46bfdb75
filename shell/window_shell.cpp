#include "shell/window_shell.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>

// GLFW's X11 accessors, declared here with plain types so that no X11 header is needed:
// Display* is passed on as an opaque pointer and Window is an unsigned long XID.
extern "C" void* glfwGetX11Display(void);
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace caelumix {

namespace {

std::string glfw_error_text() {
  const char* description = nullptr;
  glfwGetError(&description);
  return description ? description : "no reason given";
}

// GLFW's library state and the window, released in reverse order on every path out.
struct GlfwWindow {
  GLFWwindow* window = nullptr;
  std::vector<std::string> dropped;
  ~GlfwWindow() {
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
  }
};

void on_drop(GLFWwindow* window, int count, const char** paths) {
  auto* owner = static_cast<GlfwWindow*>(glfwGetWindowUserPointer(window));
  for (int i = 0; i < count; ++i) owner->dropped.emplace_back(paths[i]);
}

wgpu::Surface create_x11_surface(const wgpu::Instance& instance, GLFWwindow* window) {
  WGPUSurfaceSourceXlibWindow source{};
  source.chain.sType = WGPUSType_SurfaceSourceXlibWindow;
  source.display = glfwGetX11Display();
  source.window = glfwGetX11Window(window);
  WGPUSurfaceDescriptor desc{};
  desc.nextInChain = &source.chain;
  desc.label = wgpu::str("window surface");
  return wgpu::Surface::adopt(wgpuInstanceCreateSurface(instance.get(), &desc));
}

struct SurfaceChoice {
  WGPUTextureFormat format = WGPUTextureFormat_Undefined;
  WGPUCompositeAlphaMode alpha = WGPUCompositeAlphaMode_Auto;
};

// An 8-bit format without sRGB in its name when offered (the GUI's colours are sRGB values
// already), else the surface's first; opaque alpha when offered.
SurfaceChoice choose_surface_format(const wgpu::Surface& surface, const wgpu::Adapter& adapter) {
  SurfaceChoice choice;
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

bool is_srgb_format(WGPUTextureFormat format) {
  return format == WGPUTextureFormat_RGBA8UnormSrgb || format == WGPUTextureFormat_BGRA8UnormSrgb;
}

void configure(const wgpu::Surface& surface, const GpuContext& gpu, const SurfaceChoice& choice,
               uint32_t width, uint32_t height) {
  WGPUSurfaceConfiguration config{};
  config.device = gpu.device.get();
  config.format = choice.format;
  config.usage = WGPUTextureUsage_RenderAttachment;
  config.width = width;
  config.height = height;
  config.alphaMode = choice.alpha;
  config.presentMode = WGPUPresentMode_Fifo;  // vertical sync; every surface offers it
  wgpuSurfaceConfigure(surface.get(), &config);
}

void clear_pass(const wgpu::CommandEncoder& encoder, const wgpu::TextureView& target,
                WGPUColor colour) {
  WGPURenderPassColorAttachment attachment{};
  attachment.view = target.get();
  attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
  attachment.loadOp = WGPULoadOp_Clear;
  attachment.storeOp = WGPUStoreOp_Store;
  attachment.clearValue = colour;
  WGPURenderPassDescriptor desc{};
  desc.label = wgpu::str("window clear");
  desc.colorAttachmentCount = 1;
  desc.colorAttachments = &attachment;
  auto pass = wgpu::RenderPassEncoder::adopt(wgpuCommandEncoderBeginRenderPass(encoder.get(), &desc));
  wgpuRenderPassEncoderEnd(pass.get());
}

}  // namespace

GpuResult<bool> run_window(const WindowOptions& options, const AppCreator& create_app) {
  using Failure = GpuResult<bool>;
  GlfwWindow glfw;
  if (!glfwInit()) {
    return Failure::failure("The window system could not be started: " + glfw_error_text());
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);  // WebGPU draws, not a GL context of GLFW's
  glfw.window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr,
                                 nullptr);
  if (!glfw.window) {
    return Failure::failure("The window could not be opened: " + glfw_error_text());
  }
  glfwSetWindowSizeLimits(glfw.window, options.min_width, options.min_height, GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  glfwSetWindowUserPointer(glfw.window, &glfw);
  if (options.drag_and_drop) glfwSetDropCallback(glfw.window, &on_drop);

  // The GPU: an instance, the window's surface, and an adapter that can present to it.
  std::string gpu_error;
  std::optional<GpuContext> gpu;
  wgpu::Surface surface;
  auto settings = gpu_settings_from_environment();
  auto instance = create_gpu_instance();
  if (!settings) {
    gpu_error = settings.error();
  } else if (!instance) {
    gpu_error = instance.error();
  } else if (!(surface = create_x11_surface(instance.value(), glfw.window))) {
    gpu_error = "The window's GPU surface could not be made.";
  } else {
    auto made = create_gpu_context(instance.value(), settings.value(), &surface);
    if (made) {
      gpu = std::move(made.value());
    } else {
      gpu_error = made.error();
    }
  }

  SurfaceChoice choice;
  if (gpu) {
    choice = choose_surface_format(surface, gpu->adapter);
    if (choice.format == WGPUTextureFormat_Undefined) {
      gpu_error = "The window's GPU surface offers no format.";
      gpu.reset();
    }
  }
  std::optional<RenderState> state;
  if (gpu) {
    // Measured: Dawn's desktop OpenGL backend sRGB-encodes what it presents even to an
    // RGBA8Unorm surface; OpenGL ES and the other backends show the values as written.
    bool encodes = is_srgb_format(choice.format) ||
                   gpu->adapter_summary.backend == WGPUBackendType_OpenGL;
    state.emplace(RenderState{*gpu, choice.format, encodes, glfw.window});
  }

  auto created = create_app(state ? &*state : nullptr, gpu_error);
  if (!created) return Failure::failure(created.error());
  std::unique_ptr<ShellApp> app = std::move(created.value());
  if (!gpu) return Failure::failure(gpu_error);  // a creator that ignored the missing GPU

  int configured_width = 0, configured_height = 0;
  uint64_t frame_index = 0;
  const auto frame_time = std::chrono::microseconds(1000000 / 60);
  auto next_frame = std::chrono::steady_clock::now();
  while (!glfwWindowShouldClose(glfw.window)) {
    // Wait for input or the next frame's time, whichever comes first.
    auto now = std::chrono::steady_clock::now();
    double wait = std::chrono::duration<double>(next_frame - now).count();
    if (wait > 0) glfwWaitEventsTimeout(wait); else glfwPollEvents();
    next_frame = std::max(next_frame + frame_time, std::chrono::steady_clock::now());

    int width = 0, height = 0;
    glfwGetFramebufferSize(glfw.window, &width, &height);
    if (width <= 0 || height <= 0) continue;  // minimised: nothing to present
    if (width != configured_width || height != configured_height) {
      configure(surface, *gpu, choice, uint32_t(width), uint32_t(height));
      configured_width = width;
      configured_height = height;
    }

    WGPUSurfaceTexture current{};
    wgpuSurfaceGetCurrentTexture(surface.get(), &current);
    auto texture = wgpu::Texture::adopt(current.texture);
    if (current.status == WGPUSurfaceGetCurrentTextureStatus_Outdated) {
      configured_width = 0;  // reconfigure on the next turn
      continue;
    }
    if (current.status != WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal &&
        current.status != WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal) {
      // The surface gives no frame now: skip it, keeping the queue moving.
      wgpuQueueSubmit(gpu->queue.get(), 0, nullptr);
      continue;
    }

    auto view = wgpu::create_view(texture, "window frame");
    auto encoder = wgpu::create_command_encoder(gpu->device, "window frame");
    clear_pass(encoder, view, app->clear_colour());
    ShellFrame frame{*state, view, encoder, uint32_t(width), uint32_t(height), frame_index,
                     std::move(glfw.dropped), {}, false, glfwGetX11Window(glfw.window)};
    glfw.dropped.clear();
    app->update(frame);
    wgpu::submit(gpu->queue, wgpu::finish(encoder, "window frame"));
    wgpuSurfacePresent(surface.get());
    gpu->poll();
    ++frame_index;

    if (current.status == WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal) {
      configured_width = 0;
    }
    if (!frame.new_title.empty()) glfwSetWindowTitle(glfw.window, frame.new_title.c_str());
    if (frame.close_requested) glfwSetWindowShouldClose(glfw.window, GLFW_TRUE);
  }

  // The app's GPU objects go before the device, the surface before the window.
  app.reset();
  if (configured_width) wgpuSurfaceUnconfigure(surface.get());
  surface.reset();
  gpu.reset();
  return true;
}

}  // namespace caelumix
