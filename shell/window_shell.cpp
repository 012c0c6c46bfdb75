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

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace caelumix {

namespace {

using Clock = std::chrono::steady_clock;

std::string glfw_error_text() {
  const char* description = nullptr;
  // Reading the error also clears it; the description stays null when there was none.
  glfwGetError(&description);
  return description ? description : "no reason given";
}

// GLFW's library state for the run.
struct GlfwLibrary {
  // A member initialiser, so the library starts when the object is made; the destructor terminates
  // it only if that succeeded.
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

// The raw handles are only borrowed, so `buffers` must live until the submit returns. The GPU runs
// them in the order of the vector.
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
  // The size comes from the texture itself, so the mapping fits what is drawn into even if the
  // window has changed size since.
  const uint32_t width = wgpuTextureGetWidth(texture.get());
  const uint32_t height = wgpuTextureGetHeight(texture.get());
  const TargetMapping target{data.DisplayPos, data.FramebufferScale, width, height};
  const ScreenDescriptor screen{width, height, with.pixels_per_point};

  auto encoder = wgpu::create_command_encoder(with.gpu.device, "window frame");
  // Done before the render pass opens, because the encoder takes no other commands while a pass is
  // recording. The buffers returned here stand ahead of the window's own in the submit.
  std::vector<wgpu::CommandBuffer> buffers = prepare_paint_callbacks(
      with.callbacks, data, with.painter, with.gpu.device, with.gpu.queue, screen, encoder);
  with.renderer.upload(data);

  auto pass = wgpu::begin_render_pass(encoder, "window frame",
                                      wgpu::create_view(texture, "window frame"), with.clear);
  with.renderer.draw(data, pass, target, [&](const ImDrawList& list, const ImDrawCmd& command) {
    if (const PaintCallbackEntry* entry = with.callbacks.find(command)) {
      // A callback for which paint_info gives nothing is skipped for this frame.
      if (auto info = paint_info(*entry, command.ClipRect, target, screen)) {
        paint_callback(*entry, *info, pass, with.painter);
      }
    } else {
      command.UserCallback(&list, &command);  // someone else's, called the usual way
    }
  });
  // The pass has to end before its encoder can be finished.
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
    // GLFW takes seconds as a double: a wait of 40 ms becomes 0.04.
    glfwWaitEventsTimeout(std::chrono::duration<double>(wait.time).count());
  } else {
    glfwPollEvents();
  }
  // Reads and clears the flag in one step, so a burst of events counts as one arrival and is not
  // reported again after the next wait.
  if (std::exchange(events.input, false)) pacing.input_arrived();
}

// The window's GPU: the device and the surface set up for the window. Without a GPU, `gpu`
// and `target` are empty and `error` says why.
struct WindowGpu {
  std::optional<GpuContext> gpu;
  SurfaceFormat format;
  std::optional<WindowSurface> target;
  std::string error;
};

// An instance, the window's surface, and an adapter that can present to it.
void bring_up_gpu(WindowGpu& out, GLFWwindow* window) {
  wgpu::Surface surface;
  auto settings = gpu_settings_from_environment();
  auto instance = create_gpu_instance();
  if (!settings) {
    out.error = settings.error();
  } else if (!instance) {
    out.error = instance.error();
  } else if (!(surface = create_window_surface(instance.value(), window))) {
    out.error = "The window's GPU surface could not be made.";
  } else if (auto made = create_gpu_context(instance.value(), settings.value(), &surface)) {
    out.gpu = std::move(made.value());
  } else {
    out.error = made.error();
  }
  if (!out.gpu) return;
  out.format = choose_surface_format(surface, out.gpu->adapter);
  if (out.format.format == WGPUTextureFormat_Undefined) {
    out.error = "The window's GPU surface offers no format.";
    out.gpu.reset();
    return;
  }
  out.target.emplace(*out.gpu, window, std::move(surface), out.format);
}

// One run of the window, from opening it to its closing. The members are declared in the order
// they are made, so they are let go in reverse: the app's GPU objects and the renderer's before
// the device, ImGui's backend before the window it is installed on, the surface before the
// window, the window before GLFW.
class ShellSession {
 public:
  explicit ShellSession(const ShellOptions& options) : options_(options) {}
  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;

  // Opens the window (`app_name` is its X11 class), brings up the GPU and ImGui, and makes the
  // app; the failure's message when one of them could not be made.
  std::optional<std::string> open(const std::string& app_name, const AppCreator& create_app);
  // Waits for input as the frame pacing allows and draws a frame when one is due. False once
  // the window is to close.
  bool next_frame();
  // The window has closed: gone from the screen at once, however long the app takes to let go
  // of its work; the app saves and hears of the exit.
  void close();

 private:
  void draw_frame(Clock::time_point now, uint32_t width, uint32_t height);
  void paint_and_present(const PaintCallbackList& callbacks, Clock::time_point now,
                         uint32_t width, uint32_t height);

  const ShellOptions& options_;
  GlfwLibrary glfw_;
  GlfwWindow window_;
  WindowEvents events_;
  WindowGpu gpu_;
  std::optional<ImGuiSession> imgui_;
  std::shared_ptr<Painter> painter_ = std::make_shared<Painter>();
  std::optional<RenderState> render_state_;
  std::optional<ImGuiRenderer> renderer_;
  std::unique_ptr<ShellApp> app_;
  float pixels_per_point_ = 1;
  WGPUColor clear_{};
  FramePacing pacing_;
  Clock::time_point last_save_ = Clock::now();
};

std::optional<std::string> ShellSession::open(const std::string& app_name, const AppCreator& create_app) {
  const WindowOptions& window_options = options_.window;
  if (!glfw_.started) return "The window system could not be started: " + glfw_error_text();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);  // WebGPU draws, not a GL context of GLFW's
  glfwWindowHintString(GLFW_X11_CLASS_NAME, app_name.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, app_name.c_str());
  window_.window = glfwCreateWindow(window_options.width, window_options.height,
                                    window_options.title.c_str(), nullptr, nullptr);
  GLFWwindow* window = window_.window;
  if (!window) return "The window could not be opened: " + glfw_error_text();
  glfwSetWindowSizeLimits(window, window_options.min_width, window_options.min_height,
                          GLFW_DONT_CARE, GLFW_DONT_CARE);
  install_window_callbacks(window, events_, window_options.drag_and_drop);
  if (options_.window_hook) options_.window_hook(window);

  bring_up_gpu(gpu_, window);
  imgui_.emplace(window);
  pixels_per_point_ = pixels_per_point_of(window);
  setup_gui(pixels_per_point_);

  const GpuContext* gpu = gpu_.gpu ? &*gpu_.gpu : nullptr;
  if (gpu) {
    render_state_.emplace(RenderState{*gpu, gpu_.format.format,
                                      surface_encodes_srgb(gpu_.format.format, gpu->adapter_summary.backend),
                                      painter_});
  }
  auto created = create_app(CreationContext{render_state_ ? &*render_state_ : nullptr, gpu_.error});
  if (!created) return created.error();
  app_ = std::move(created.value());
  if (!gpu) return gpu_.error;  // a creator that ignored the missing GPU

  const bool encodes_srgb = render_state_->surface_encodes_srgb;
  renderer_.emplace(gpu->device, gpu->queue, gpu_.format.format, encodes_srgb);
  clear_ = surface_clear_value(app_->clear_colour(), encodes_srgb,
                               gpu_.format.alpha == WGPUCompositeAlphaMode_Premultiplied);
  return std::nullopt;
}

bool ShellSession::next_frame() {
  GLFWwindow* window = window_.window;
  if (glfwWindowShouldClose(window)) return false;
  wait_for_events(pacing_, events_);
  const Clock::time_point now = Clock::now();
  if (glfwWindowShouldClose(window)) return false;
  if (!pacing_.frame_due(now)) return true;
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  if (width <= 0 || height <= 0) {  // minimised: nothing to draw until it comes back
    pacing_.forget_owed_frames();
    return true;
  }
  draw_frame(now, uint32_t(width), uint32_t(height));
  if (Clock::now() - last_save_ >= app_->auto_save_interval()) {
    app_->save();
    last_save_ = Clock::now();
  }
  return true;
}

void ShellSession::draw_frame(Clock::time_point now, uint32_t width, uint32_t height) {
  GLFWwindow* window = window_.window;
  ImGuiIO& io = ImGui::GetIO();
  // Fonts rasterised for the screen the window is on (they change between screens).
  if (const float now_pixels = pixels_per_point_of(window); now_pixels != pixels_per_point_) {
    pixels_per_point_ = now_pixels;
    setup_gui(pixels_per_point_);
    renderer_->font_texture_changed();
  }
  renderer_->update_font_texture(*io.Fonts);

  pacing_.frame_started(now);
  ImGui_ImplGlfw_NewFrame();
  app_->raw_input_hook();
  ImGui::NewFrame();
  PaintCallbackList callbacks;
  ShellFrame frame(std::exchange(events_.dropped, {}), pixels_per_point_, callbacks);
  app_->update(frame);
  ImGui::Render();
  // This frame has read its keys: what waited for the next one goes now.
  if (hand_over_waiting_keys(window, events_)) pacing_.input_arrived();
  if (!app_->keep_gui_memory() && io.WantSaveIniSettings) {
    gui_detail::forget_window_settings();  // instead of keeping window positions and sizes
    io.WantSaveIniSettings = false;
  }

  paint_and_present(callbacks, now, width, height);
  gpu_.gpu->poll();
  pacing_.frame_ended(io.WantTextInput);
  if (frame.repaint_requested()) pacing_.request_repaint();
  if (frame.title()) glfwSetWindowTitle(window, frame.title()->c_str());
}

void ShellSession::paint_and_present(const PaintCallbackList& callbacks, Clock::time_point now,
                                     uint32_t width, uint32_t height) {
  WindowSurface& target = *gpu_.target;
  target.fit(width, height);
  WindowSurface::Acquired acquired = target.acquire();
  if (acquired.error) {
    const SurfaceErrorAction action = options_.on_surface_error
                                          ? options_.on_surface_error(*acquired.error)
                                          : SurfaceErrorAction::skip_frame;
    target.recover(surface_recovery(*acquired.error, action));
    pacing_.frame_skipped(now);
    return;
  }
  paint_frame({*gpu_.gpu, *renderer_, *painter_, callbacks, clear_, pixels_per_point_},
              *ImGui::GetDrawData(), acquired.texture);
  target.present();
  if (acquired.suboptimal) target.recover({true, false});
}

void ShellSession::close() {
  glfwHideWindow(window_.window);
  app_->save();
  app_->on_exit();
}

}  // namespace

GpuResult<bool> run_shell(const std::string& app_name, const ShellOptions& options,
                          const AppCreator& create_app) {
  ShellSession session(options);
  if (std::optional<std::string> failure = session.open(app_name, create_app))
    return GpuResult<bool>::failure(std::move(*failure));
  while (session.next_frame()) {
  }
  session.close();
  return true;
}

}  // namespace caelumix
