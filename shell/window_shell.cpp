#include "shell/window_shell.h"

#include "shell/frame_pacing.h"
#include "shell/gui_style.h"
#include "shell/imgui_input.h"
#include "shell/imgui_renderer.h"
#include "shell/paint_callbacks.h"
#include "shell/shell_frame.h"
#include "shell/srgb.h"
#include "shell/window_events.h"
#include "shell/window_surface.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <imgui.h>

#include <utility>
#include <vector>

namespace caelumix {

namespace {

using Clock = std::chrono::steady_clock;

std::string glfw_error_text() {
  const char* description = nullptr;
  glfwGetError(&description);
  return description ? description : "no reason given";
}

// GLFW's library state for the run.
struct GlfwLibrary {
  bool started = glfwInit() == GLFW_TRUE;
  ~GlfwLibrary() {
    if (started) glfwTerminate();
  }
};

struct GlfwWindow {
  GLFWwindow* window = nullptr;
  ~GlfwWindow() {
    if (window) glfwDestroyWindow(window);
  }
};

// The ImGui context and its GLFW backend, for the run. The backend's callbacks chain to the
// window's own, installed before it.
struct ImGuiSession {
  explicit ImGuiSession(GLFWwindow* window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program keeps no settings file
    io.BackendRendererName = "caelumix_webgpu";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    ImGui_ImplGlfw_InitForOther(window, true);
    install_key_callback(window);
  }
  ~ImGuiSession() {
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
  }
  ImGuiSession(const ImGuiSession&) = delete;
  ImGuiSession& operator=(const ImGuiSession&) = delete;
};

// Physical pixels per ImGui point: the framebuffer's size over the window's where the window
// system tells them apart, else the window's content scale.
float pixels_per_point_of(GLFWwindow* window) {
  int window_width = 0, window_height = 0, pixel_width = 0, pixel_height = 0;
  glfwGetWindowSize(window, &window_width, &window_height);
  glfwGetFramebufferSize(window, &pixel_width, &pixel_height);
  if (window_width > 0 && pixel_width > 0) return float(pixel_width) / float(window_width);
  float x_scale = 1, y_scale = 1;
  glfwGetWindowContentScale(window, &x_scale, &y_scale);
  return x_scale > 0 ? x_scale : 1.0f;
}

void submit_all(const wgpu::Queue& queue, const std::vector<wgpu::CommandBuffer>& buffers) {
  std::vector<WGPUCommandBuffer> raw;
  raw.reserve(buffers.size());
  for (const auto& buffer : buffers) raw.push_back(buffer.get());
  wgpuQueueSubmit(queue.get(), raw.size(), raw.data());
}

// Everything one frame paints with.
struct FramePainting {
  const GpuContext& gpu;
  ImGuiRenderer& renderer;
  Painter& painter;
  const PaintCallbackList& callbacks;
  WGPUColor clear;
  float pixels_per_point;
};

// Draws ImGui's draw data of this frame into `texture`: the paint callbacks prepared, then one
// render pass that clears and draws the lists, the callbacks painted at their places.
void paint_frame(const FramePainting& with, const ImDrawData& data, const wgpu::Texture& texture) {
  const uint32_t width = wgpuTextureGetWidth(texture.get());
  const uint32_t height = wgpuTextureGetHeight(texture.get());
  const TargetMapping target{data.DisplayPos, data.FramebufferScale, width, height};
  const ScreenDescriptor screen{width, height, with.pixels_per_point};

  auto encoder = wgpu::create_command_encoder(with.gpu.device, "window frame");
  std::vector<wgpu::CommandBuffer> buffers = prepare_paint_callbacks(
      with.callbacks, data, with.painter, with.gpu.device, with.gpu.queue, screen, encoder);
  with.renderer.upload(data);

  auto pass = wgpu::begin_render_pass(encoder, "window frame",
                                      wgpu::create_view(texture, "window frame"), with.clear);
  with.renderer.draw(data, pass, target, [&](const ImDrawList& list, const ImDrawCmd& command) {
    if (const PaintCallbackEntry* entry = with.callbacks.find(command)) {
      if (auto info = paint_info(*entry, command.ClipRect, target, screen)) {
        paint_callback(*entry, *info, pass, with.painter);
      }
    } else {
      command.UserCallback(&list, &command);  // someone else's, called the usual way
    }
  });
  wgpuRenderPassEncoderEnd(pass.get());
  pass.reset();
  buffers.push_back(wgpu::finish(encoder, "window frame"));
  submit_all(with.gpu.queue, buffers);
}

// Waits for events as the pacing allows, then notes whether input arrived.
void wait_for_events(FramePacing& pacing, WindowEvents& events) {
  const FramePacing::Wait wait = pacing.wait(Clock::now());
  if (wait.forever) {
    glfwWaitEvents();
  } else if (wait.time > Clock::duration::zero()) {
    glfwWaitEventsTimeout(std::chrono::duration<double>(wait.time).count());
  } else {
    glfwPollEvents();
  }
  if (std::exchange(events.input, false)) pacing.input_arrived();
}

}  // namespace

GpuResult<bool> run_shell(const std::string& app_name, const ShellOptions& options,
                          const AppCreator& create_app) {
  using Failure = GpuResult<bool>;
  const WindowOptions& window_options = options.window;
  GlfwLibrary glfw;
  if (!glfw.started) {
    return Failure::failure("The window system could not be started: " + glfw_error_text());
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);  // WebGPU draws, not a GL context of GLFW's
  glfwWindowHintString(GLFW_X11_CLASS_NAME, app_name.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, app_name.c_str());
  GlfwWindow owner;
  owner.window = glfwCreateWindow(window_options.width, window_options.height,
                                  window_options.title.c_str(), nullptr, nullptr);
  if (!owner.window) {
    return Failure::failure("The window could not be opened: " + glfw_error_text());
  }
  GLFWwindow* window = owner.window;
  glfwSetWindowSizeLimits(window, window_options.min_width, window_options.min_height,
                          GLFW_DONT_CARE, GLFW_DONT_CARE);
  WindowEvents events;
  install_window_callbacks(window, events, window_options.drag_and_drop);
  if (options.window_hook) options.window_hook(window);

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
  } else if (!(surface = create_window_surface(instance.value(), window))) {
    gpu_error = "The window's GPU surface could not be made.";
  } else if (auto made = create_gpu_context(instance.value(), settings.value(), &surface)) {
    gpu = std::move(made.value());
  } else {
    gpu_error = made.error();
  }
  SurfaceFormat format;
  if (gpu) {
    format = choose_surface_format(surface, gpu->adapter);
    if (format.format == WGPUTextureFormat_Undefined) {
      gpu_error = "The window's GPU surface offers no format.";
      gpu.reset();
    }
  }
  std::optional<WindowSurface> target;
  if (gpu) target.emplace(*gpu, window, std::move(surface), format);

  ImGuiSession imgui(window);
  ImGuiIO& io = ImGui::GetIO();
  float pixels_per_point = pixels_per_point_of(window);
  setup_gui(pixels_per_point);

  auto painter = std::make_shared<Painter>();
  std::optional<RenderState> render_state;
  if (gpu) {
    render_state.emplace(RenderState{*gpu, format.format,
                                     surface_encodes_srgb(format.format, gpu->adapter_summary.backend),
                                     painter});
  }
  auto created = create_app(CreationContext{render_state ? &*render_state : nullptr, gpu_error});
  if (!created) return Failure::failure(created.error());
  std::unique_ptr<ShellApp> app = std::move(created.value());
  if (!gpu) return Failure::failure(gpu_error);  // a creator that ignored the missing GPU

  const bool encodes_srgb = render_state->surface_encodes_srgb;
  std::optional<ImGuiRenderer> renderer(std::in_place, gpu->device, gpu->queue, format.format,
                                        encodes_srgb);
  const WGPUColor clear = surface_clear_value(
      app->clear_colour(), encodes_srgb, format.alpha == WGPUCompositeAlphaMode_Premultiplied);

  FramePacing pacing;
  std::string shown_title = window_options.title;
  Clock::time_point last_save = Clock::now();
  while (!glfwWindowShouldClose(window)) {
    wait_for_events(pacing, events);
    const Clock::time_point now = Clock::now();
    if (glfwWindowShouldClose(window) || !pacing.frame_due(now)) continue;
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    if (width <= 0 || height <= 0) {  // minimised: nothing to draw until it comes back
      pacing.forget_owed_frames();
      continue;
    }
    // Fonts rasterised for the screen the window is on (they change between screens).
    if (const float now_pixels = pixels_per_point_of(window); now_pixels != pixels_per_point) {
      pixels_per_point = now_pixels;
      setup_gui(pixels_per_point);
      renderer->font_texture_changed();
    }
    renderer->update_font_texture(*io.Fonts);

    pacing.frame_started(now);
    ImGui_ImplGlfw_NewFrame();
    app->raw_input_hook();
    ImGui::NewFrame();
    PaintCallbackList callbacks;
    ShellFrame frame(std::exchange(events.dropped, {}), pixels_per_point, callbacks);
    app->update(frame);
    ImGui::Render();
    // This frame has read its keys: what waited for the next one goes now.
    if (hand_over_waiting_keys(window, events)) pacing.input_arrived();
    if (!app->keep_gui_memory() && io.WantSaveIniSettings) {
      gui_detail::forget_window_settings();  // instead of keeping window positions and sizes
      io.WantSaveIniSettings = false;
    }

    target->fit(uint32_t(width), uint32_t(height));
    WindowSurface::Acquired acquired = target->acquire();
    if (acquired.error) {
      const SurfaceErrorAction action = options.on_surface_error
                                            ? options.on_surface_error(*acquired.error)
                                            : SurfaceErrorAction::skip_frame;
      target->recover(surface_recovery(*acquired.error, action));
      pacing.frame_skipped(now);
    } else {
      paint_frame({*gpu, *renderer, *painter, callbacks, clear, pixels_per_point},
                  *ImGui::GetDrawData(), acquired.texture);
      target->present();
      if (acquired.suboptimal) target->recover({true, false});
    }
    gpu->poll();

    pacing.frame_ended(io.WantTextInput);
    if (frame.repaint_requested()) pacing.request_repaint();
    if (frame.title() && *frame.title() != shown_title) {
      shown_title = *frame.title();
      glfwSetWindowTitle(window, shown_title.c_str());
    }
    if (Clock::now() - last_save >= app->auto_save_interval()) {
      app->save();
      last_save = Clock::now();
    }
  }
  // Closed: gone from the screen at once, however long the app takes to let go of its work.
  glfwHideWindow(window);
  app->save();
  app->on_exit();

  // The app's GPU objects and the renderer's go before the device, the surface before the
  // window.
  app.reset();
  renderer.reset();
  render_state.reset();
  painter.reset();
  target.reset();
  gpu.reset();
  return true;
}

}  // namespace caelumix
