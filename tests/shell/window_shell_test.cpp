// The window shell under the test display: what ImGui and paint callbacks draw reaches the
// screen in the intended colours at the intended pixels; resizing, the title, repaint requests,
// the idle loop, a text field's caret and dropped files.
#include "shell/window_shell.h"
#include "shell/imgui_input.h"
#include "shell/shortcuts.h"
#include "shell/srgb.h"
#include "tests/support/window_driver.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace caelumix {
namespace {

using Clock = std::chrono::steady_clock;
using test::Rgb;

ShellOptions small_window(const std::string& title, int width = 320, int height = 200) {
  ShellOptions options;
  options.window.title = title;
  options.window.width = width;
  options.window.height = height;
  options.window.min_width = 100;
  options.window.min_height = 100;
  return options;
}

const Rgb clear_rgb{12, 12, 12};  // the shell's default clear colour

// Runs the shell with an `App` made from the window and what the test keeps of its run.
template <typename App, typename Seen>
GpuResult<bool> run_app(ShellOptions options, Seen& seen) {
  return test::run_test_window(std::move(options), [&](const RenderState&, GLFWwindow* window) {
    return std::unique_ptr<ShellApp>(std::make_unique<App>(window, seen));
  });
}

// ---- A paint callback that shows a prepared colour ----

// Draws one triangle over the viewport with the colour of texel (0, 0) of its bind group's
// texture.
constexpr const char* solid_shader = R"wgsl(
@group(0) @binding(0) var colour: texture_2d<f32>;

@vertex
fn vs_main(@builtin(vertex_index) i: u32) -> @builtin(position) vec4f {
  let corner = vec2f(f32((i << 1u) & 2u), f32(i & 2u));
  return vec4f(corner * 2.0 - 1.0, 0.0, 1.0);
}

@fragment
fn fs_main() -> @location(0) vec4f {
  return textureLoad(colour, vec2i(0, 0), 0);
}
)wgsl";

// Installed in the painter's callback resources by the test's creator.
struct SolidPipeline {
  wgpu::RenderPipeline pipeline;
  wgpu::BindGroupLayout layout;
};

SolidPipeline create_solid_pipeline(const wgpu::Device& device, WGPUTextureFormat format) {
  auto module = wgpu::create_shader_module(device, "solid", solid_shader);
  WGPUColorTargetState target{};
  target.format = format;
  target.writeMask = WGPUColorWriteMask_All;
  WGPUFragmentState fragment{};
  fragment.module = module.get();
  fragment.entryPoint = wgpu::str("fs_main");
  fragment.targetCount = 1;
  fragment.targets = &target;
  WGPURenderPipelineDescriptor desc{};
  desc.label = wgpu::str("solid");
  desc.vertex.module = module.get();
  desc.vertex.entryPoint = wgpu::str("vs_main");
  desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  desc.primitive.frontFace = WGPUFrontFace_CCW;
  desc.primitive.cullMode = WGPUCullMode_None;
  desc.multisample.count = 1;
  desc.multisample.mask = 0xFFFFFFFFu;
  desc.fragment = &fragment;
  SolidPipeline solid;
  solid.pipeline = wgpu::RenderPipeline::adopt(wgpuDeviceCreateRenderPipeline(device.get(), &desc));
  solid.layout = wgpu::bind_group_layout(solid.pipeline, 0);
  return solid;
}

// Its prepare step clears a new 1 x 1 texture to the colour in a command buffer of its own,
// so the colour shows only if that buffer runs before the frame's render pass. Every call is
// written to `calls`.
class SolidCallback : public PaintCallback {
 public:
  SolidCallback(std::string name, Rgb colour, bool linear, std::vector<std::string>& calls)
      : name_(std::move(name)), colour_(colour), linear_(linear), calls_(calls) {}

  std::vector<wgpu::CommandBuffer> prepare(const PrepareContext& context) override {
    calls_.push_back("prepare " + name_);
    const SolidPipeline* solid = context.resources.get<SolidPipeline>();
    if (!solid) return {};
    auto texture = wgpu::create_texture_2d(
        context.device, "solid colour", 1, 1, WGPUTextureFormat_RGBA8Unorm,
        WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding);
    auto view = wgpu::create_view(texture, "solid colour");
    auto encoder = wgpu::create_command_encoder(context.device, "solid colour");
    const WGPUColor clear{channel(colour_.r), channel(colour_.g), channel(colour_.b), 1.0};
    wgpuRenderPassEncoderEnd(wgpu::begin_render_pass(encoder, "solid colour", view, clear).get());
    group_ = wgpu::create_bind_group(context.device, "solid colour", solid->layout,
                                     {wgpu::bind(0, view)});
    std::vector<wgpu::CommandBuffer> buffers;
    buffers.push_back(wgpu::finish(encoder, "solid colour"));
    return buffers;
  }
  std::vector<wgpu::CommandBuffer> finish(const PrepareContext&) override {
    calls_.push_back("finish " + name_);
    return {};
  }
  void paint(const PaintInfo&, const wgpu::RenderPassEncoder& pass,
             const CallbackResources& resources) const override {
    calls_.push_back("paint " + name_);
    const SolidPipeline* solid = resources.get<SolidPipeline>();
    if (!solid || !group_) return;
    wgpuRenderPassEncoderSetPipeline(pass.get(), solid->pipeline.get());
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, group_.get(), 0, nullptr);
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
  }

 private:
  // The byte as the value to write: linear when the surface encodes sRGB itself.
  double channel(int byte) const { return linear_ ? srgb_to_linear(uint8_t(byte)) : byte / 255.0; }

  std::string name_;
  Rgb colour_;
  bool linear_;
  std::vector<std::string>& calls_;
  wgpu::BindGroup group_;
};

// ---- What ImGui and the callbacks draw ----

struct Region {
  int left, top, right, bottom;  // pixels, right and bottom excluded
  constexpr bool contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
};

// The scene, in points (one pixel each here): an ImGui rectangle, a text, three callbacks (one
// whole, one clipped to its left half, one reaching past the window's right edge) and an ImGui
// rectangle drawn over the first callback.
const Region imgui_rect{20, 20, 120, 80};
const Rgb imgui_rgb{40, 160, 220};
const Region text_area{16, 140, 140, 166};
const Region whole_callback{160, 20, 260, 100};
const Rgb whole_rgb{51, 153, 102};
const Region over_callback{200, 40, 220, 60};
const Rgb over_rgb{250, 250, 0};
const Region clipped_callback{160, 120, 300, 190};
const Region clipped_visible{160, 120, 230, 190};
const Rgb clipped_rgb{204, 102, 0};
const Region edge_callback{290, 20, 350, 60};
const Region edge_visible{290, 20, 320, 60};
const Rgb edge_rgb{0, 51, 255};

// The colour each pixel must have; none inside the text's area.
std::optional<Rgb> expected_at(int x, int y) {
  if (over_callback.contains(x, y)) return over_rgb;
  if (whole_callback.contains(x, y)) return whole_rgb;
  if (clipped_visible.contains(x, y)) return clipped_rgb;
  if (edge_visible.contains(x, y)) return edge_rgb;
  if (imgui_rect.contains(x, y)) return imgui_rgb;
  if (text_area.contains(x, y)) return std::nullopt;
  return clear_rgb;
}

struct SceneSeen {
  bool encodes_srgb = false;
  std::vector<std::string> calls_of_frame_5;
  test::DecodedPng picture;
};

class SceneApp : public ShellApp {
 public:
  SceneApp(const RenderState& state, GLFWwindow* window, SceneSeen& seen)
      : window_(window), seen_(seen), linear_(state.surface_encodes_srgb) {}

  void update(Frame& frame) override {
    if (++frames_ == 6) seen_.calls_of_frame_5 = calls_;  // the calls of the frame before
    calls_.clear();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddRectFilled(point(imgui_rect.left, imgui_rect.top),
                        point(imgui_rect.right, imgui_rect.bottom), colour(imgui_rgb));
    list->AddText(point(20, 145), IM_COL32_WHITE, "Caelumix shell");
    add(frame, list, "whole", whole_callback, whole_rgb);
    list->AddRectFilled(point(over_callback.left, over_callback.top),
                        point(over_callback.right, over_callback.bottom), colour(over_rgb));
    list->PushClipRect(point(clipped_visible.left, clipped_visible.top),
                       point(clipped_visible.right, clipped_visible.bottom), true);
    add(frame, list, "clipped", clipped_callback, clipped_rgb);
    list->PopClipRect();
    add(frame, list, "edge", edge_callback, edge_rgb);

    frame.request_repaint();  // keep presenting while the capture runs
    if (capture_.drive(window_, frames_ == 10)) seen_.picture = capture_.picture();
  }

 private:
  static ImVec2 point(int x, int y) { return ImVec2(float(x), float(y)); }
  static ImU32 colour(const Rgb& c) { return IM_COL32(c.r, c.g, c.b, 255); }
  void add(Frame& frame, ImDrawList* list, const char* name, const Region& r, Rgb colour) {
    frame.add_paint_callback(list, point(r.left, r.top), point(r.right, r.bottom),
                             std::make_shared<SolidCallback>(name, colour, linear_, calls_));
  }

  GLFWwindow* window_;
  SceneSeen& seen_;
  bool linear_;
  int frames_ = 0;
  std::vector<std::string> calls_;
  test::WindowScreenshot capture_;
};

TEST(WindowShell, ImGuiAndPaintCallbacksShowTheirColoursAtTheirPixels) {
  SceneSeen seen;
  auto ran = test::run_test_window(
      small_window("Caelumix scene test"), [&](const RenderState& state, GLFWwindow* window) {
        seen.encodes_srgb = state.surface_encodes_srgb;
        {
          std::unique_lock lock(state.painter->lock);
          state.painter->resources.insert(create_solid_pipeline(state.gpu.device, state.surface_format));
        }
        return std::unique_ptr<ShellApp>(std::make_unique<SceneApp>(state, window, seen));
      });
  ASSERT_TRUE(ran.ok()) << ran.error();
  ASSERT_EQ(seen.picture.error, "");

  // Every callback prepared, then every one finished, then painted, each in draw order.
  const std::vector<std::string> order = {"prepare whole", "prepare clipped", "prepare edge",
                                          "finish whole",  "finish clipped",  "finish edge",
                                          "paint whole",   "paint clipped",   "paint edge"};
  EXPECT_EQ(seen.calls_of_frame_5, order);

  const test::DecodedPng& image = seen.picture;
  ASSERT_EQ(image.width, 320u);
  ASSERT_EQ(image.height, 200u);
  // Exact where the surface shows values as written; a step of rounding where it encodes.
  const int tolerance = seen.encodes_srgb ? 1 : 0;
  int wrong = 0, text_pixels = 0;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const Rgb got = test::pixel_at(image, x, y);
      const std::optional<Rgb> want = expected_at(int(x), int(y));
      if (!want) {
        text_pixels += got.r > 200 && got.g > 200 && got.b > 200;
        continue;
      }
      const bool close = std::abs(got.r - want->r) <= tolerance &&
                         std::abs(got.g - want->g) <= tolerance &&
                         std::abs(got.b - want->b) <= tolerance;
      if (!close && wrong++ < 8) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << test::to_text(got) << ", not "
                      << test::to_text(*want);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(text_pixels, 20) << "the text drew no white pixels";
}

// ---- Resizing ----

struct ResizeSeen {
  int frames_at_new_size = 0;
  test::DecodedPng picture;
};

class ResizeApp : public ShellApp {
 public:
  ResizeApp(GLFWwindow* window, ResizeSeen& seen) : window_(window), seen_(seen) {}
  // Drawn where only the new size has room, so that a frame stretched from the old size
  // shows no such square.
  static constexpr Region corner{350, 220, 390, 250};
  static constexpr Rgb corner_rgb{230, 40, 90};

  void update(Frame& frame) override {
    frame.request_repaint();
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(corner.left, corner.top),
                                                  ImVec2(corner.right, corner.bottom),
                                                  IM_COL32(corner_rgb.r, corner_rgb.g, corner_rgb.b, 255));
    const ImGuiIO& io = ImGui::GetIO();
    const bool resized = io.DisplaySize.x * io.DisplayFramebufferScale.x == 400 &&
                         io.DisplaySize.y * io.DisplayFramebufferScale.y == 260;
    if (++frames_ == 5) glfwSetWindowSize(window_, 400, 260);
    if (!resized) return;
    if (capture_.drive(window_, ++seen_.frames_at_new_size == 5)) seen_.picture = capture_.picture();
  }

 private:
  GLFWwindow* window_;
  ResizeSeen& seen_;
  int frames_ = 0;
  test::WindowScreenshot capture_;
};

TEST(WindowShell, FramesGoOnAtTheNewSizeAfterAResize) {
  ResizeSeen seen;
  auto ran = run_app<ResizeApp>(small_window("Caelumix resize test"), seen);
  ASSERT_TRUE(ran.ok()) << ran.error();
  ASSERT_GE(seen.frames_at_new_size, 5);
  ASSERT_EQ(seen.picture.error, "");
  ASSERT_EQ(seen.picture.width, 400u);
  ASSERT_EQ(seen.picture.height, 260u);
  // Drawn at the new size's pixels, the part the old size did not have included.
  for (uint32_t y = 0; y < 260; y += 3) {
    for (uint32_t x = 0; x < 400; x += 3) {
      const Rgb want = ResizeApp::corner.contains(int(x), int(y)) ? ResizeApp::corner_rgb : clear_rgb;
      ASSERT_EQ(test::pixel_at(seen.picture, x, y), want) << x << "," << y;
    }
  }
}

// ---- The title ----

struct TitleSeen {
  std::string before, after;
};

class TitleApp : public ShellApp {
 public:
  TitleApp(GLFWwindow* window, TitleSeen& seen) : window_(window), seen_(seen) {}
  void update(Frame& frame) override {
    frame.request_repaint();
    const std::string query =
        "xprop -id " + std::to_string(test::x11_window_id(window_)) + " _NET_WM_NAME";
    switch (++frames_) {
      case 2:
        seen_.before = test::command_output(query);
        frame.set_title("Caelumix 0.6.3 - Title \xC3\x97 test");
        break;
      case 4:
        seen_.after = test::command_output(query);
        test::close_window(window_);
        break;
    }
  }

 private:
  GLFWwindow* window_;
  TitleSeen& seen_;
  int frames_ = 0;
};

TEST(WindowShell, SetTitleChangesTheWindowsTitle) {
  TitleSeen seen;
  auto ran = run_app<TitleApp>(small_window("Caelumix title test"), seen);
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(seen.before, "_NET_WM_NAME(UTF8_STRING) = \"Caelumix title test\"\n");
  EXPECT_EQ(seen.after, "_NET_WM_NAME(UTF8_STRING) = \"Caelumix 0.6.3 - Title \xC3\x97 test\"\n");
}

// ---- Quick keys ----

struct ChordSeen {
  int presses = 0;  // frames that took command+S
};

// Has xdotool tap ctrl+s (press and release in a moment, the ctrl up before the s), then counts
// the frames that see the chord, until a second has passed.
class ChordApp : public ShellApp {
 public:
  ChordApp(GLFWwindow* window, ChordSeen& seen) : window_(window), seen_(seen) {}
  ~ChordApp() override {
    if (tapper_.joinable()) tapper_.join();
  }
  void update(Frame& frame) override {
    constexpr int keys[] = {KEY_S};
    seen_.presses += static_cast<int>(consume_command_keys(ImGui::GetIO(), keys).size());
    const Clock::time_point now = Clock::now();
    if (!tapper_.joinable()) {
      end_ = now + std::chrono::seconds(1);
      const std::string id = std::to_string(test::x11_window_id(window_));
      tapper_ = std::thread([id] {
        test::command_output("xdotool windowfocus --sync " + id + " key --clearmodifiers ctrl+s");
      });
    }
    frame.request_repaint();
    if (now > end_) test::close_window(window_);
  }

 private:
  GLFWwindow* window_;
  ChordSeen& seen_;
  Clock::time_point end_;
  std::thread tapper_;
};

TEST(WindowShell, AQuickChordReachesAFrame) {
  ChordSeen seen;
  auto ran = run_app<ChordApp>(small_window("Caelumix chord test"), seen);
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(seen.presses, 1);
}

// When a key's release passes through GLFW: a spy in front of the shell's key callback notes
// the number of the frame that comes next. One spied app at a time.
struct ReleaseSpy {
  static inline int key = 0;
  static inline const int* frames = nullptr;  // frames begun so far
  static inline int next_frame = 0;           // after the release arrived
  static inline GLFWkeyfun shell_callback = nullptr;
  static void on_key(GLFWwindow* window, int k, int scancode, int action, int mods) {
    if (k == key && action == GLFW_RELEASE && next_frame == 0) next_frame = *frames + 1;
    shell_callback(window, k, scancode, action, mods);
  }
};

struct KeyTimingSeen {
  int down_frame = 0;     // the first frame that saw the key down
  int release_frame = 0;  // the first frame begun after the release arrived
  int up_frame = 0;       // the first frame after down_frame that saw it up
};

// Has xdotool press F5, and let go of it a few frames after a frame saw it down.
class KeyTimingApp : public ShellApp {
 public:
  KeyTimingApp(GLFWwindow* window, KeyTimingSeen& seen) : window_(window), seen_(seen) {}
  ~KeyTimingApp() override {
    if (xdotool_.joinable()) xdotool_.join();
  }
  void update(Frame& frame) override {
    ++frames_;
    frame.request_repaint();
    const std::string id = std::to_string(test::x11_window_id(window_));
    if (frames_ == 1) {
      ReleaseSpy::key = GLFW_KEY_F5;
      ReleaseSpy::frames = &frames_;
      ReleaseSpy::next_frame = 0;
      ReleaseSpy::shell_callback = glfwSetKeyCallback(window_, &ReleaseSpy::on_key);
      xdotool_ = std::thread([id] { test::command_output("xdotool windowfocus --sync " + id + " keydown F5"); });
    }
    const bool down = gui::key_down(ImGui::GetIO(), GLFW_KEY_F5);
    if (down && seen_.down_frame == 0) seen_.down_frame = frames_;
    if (seen_.down_frame != 0 && frames_ == seen_.down_frame + 3) {
      xdotool_.join();
      xdotool_ = std::thread([] { test::command_output("xdotool keyup F5"); });
    }
    if (seen_.down_frame != 0 && !down && seen_.up_frame == 0) seen_.up_frame = frames_;
    if (seen_.up_frame != 0 || frames_ > 2000) {
      seen_.release_frame = ReleaseSpy::next_frame;
      glfwSetKeyCallback(window_, ReleaseSpy::shell_callback);
      test::close_window(window_);
    }
  }

 private:
  GLFWwindow* window_;
  KeyTimingSeen& seen_;
  int frames_ = 0;
  std::thread xdotool_;
};

// A key pressed in one frame and released in a later one is seen released by the first frame
// after its release arrived, not a frame later.
TEST(WindowShell, AKeyReleasedAFewFramesAfterItsPressIsSeenUpInTheNextFrame) {
  KeyTimingSeen seen;
  auto ran = run_app<KeyTimingApp>(small_window("Caelumix key timing test"), seen);
  ASSERT_TRUE(ran.ok()) << ran.error();
  ASSERT_GT(seen.down_frame, 0) << "no frame saw F5 down";
  ASSERT_GT(seen.release_frame, seen.down_frame + 3);
  EXPECT_EQ(seen.up_frame, seen.release_frame);
}

struct TapsSeen {
  int backspace = 0;  // frames that saw a press of BackSpace
  int enter = 0;
};

// Has xdotool tap BackSpace twice and Return five times, 12 ms apart, all while one frame is
// being made, so that every tap arrives before the next frame; then counts the frames that see
// each key pressed.
class TapsApp : public ShellApp {
 public:
  TapsApp(GLFWwindow* window, TapsSeen& seen) : window_(window), seen_(seen) {}
  void update(Frame& frame) override {
    frame.request_repaint();
    seen_.backspace += gui::key_pressed(ImGui::GetIO(), GLFW_KEY_BACKSPACE);
    seen_.enter += gui::key_pressed(ImGui::GetIO(), GLFW_KEY_ENTER);
    if (++frames_ == 3) {
      const std::string id = std::to_string(test::x11_window_id(window_));
      test::command_output("xdotool windowfocus --sync " + id + " key --delay 12 BackSpace BackSpace "
                           "Return Return Return Return Return");
    }
    if (frames_ == 60) test::close_window(window_);
  }

 private:
  GLFWwindow* window_;
  TapsSeen& seen_;
  int frames_ = 0;
};

TEST(WindowShell, EveryPressOfAKeyWithinOneFrameReachesAFrameOfItsOwn) {
  TapsSeen seen;
  auto ran = run_app<TapsApp>(small_window("Caelumix taps test"), seen);
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(seen.backspace, 2);
  EXPECT_EQ(seen.enter, 5);
}

// ---- Repaint requests and the idle loop ----

struct IdleSeen {
  int requested_frames = 0;
  int idle_frames = -1;   // frames in the idle spell, before the pointer moved
  bool woke = false;      // a frame came after the pointer moved
};

// Asks for 20 frames one after another, then nothing: the loop must go quiet until the
// pointer moves over the window.
class IdleApp : public ShellApp {
 public:
  static constexpr int requests = 20;
  static constexpr auto idle_spell = std::chrono::milliseconds(700);

  IdleApp(GLFWwindow* window, IdleSeen& seen) : window_(window), seen_(seen) {}
  ~IdleApp() override {
    if (mover_.joinable()) mover_.join();
  }
  void update(Frame& frame) override {
    const Clock::time_point now = Clock::now();
    if (seen_.requested_frames < requests) {
      ++seen_.requested_frames;
      frame.request_repaint();
      if (seen_.requested_frames == requests) start_idle_spell(now);
      return;
    }
    if (now < idle_end_) {
      ++idle_frames_;
      return;
    }
    seen_.idle_frames = idle_frames_;
    seen_.woke = true;
    test::close_window(window_);
  }

 private:
  void start_idle_spell(Clock::time_point now) {
    idle_end_ = now + idle_spell;
    const std::string id = std::to_string(test::x11_window_id(window_));
    mover_ = std::thread([id, end = idle_end_] {
      std::this_thread::sleep_until(end + std::chrono::milliseconds(50));
      // Two places: one of them is where the pointer is not.
      test::command_output("xdotool mousemove --window " + id + " 11 13");
      test::command_output("xdotool mousemove --window " + id + " 47 29");
    });
  }

  GLFWwindow* window_;
  IdleSeen& seen_;
  Clock::time_point idle_end_;
  int idle_frames_ = 0;
  std::thread mover_;
};

TEST(WindowShell, RepaintRequestsGiveFramesAndAnIdleWindowGivesNone) {
  IdleSeen seen;
  auto ran = run_app<IdleApp>(small_window("Caelumix idle test"), seen);
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(seen.requested_frames, IdleApp::requests);
  EXPECT_TRUE(seen.woke) << "no frame came after the pointer moved";
  // The frame the last request asked for, and at most the settling frames of an input that
  // came in between.
  EXPECT_LE(seen.idle_frames, 3);
  std::fprintf(stderr, "frames while idle for 0.7 s: %d\n", seen.idle_frames);
}

// While a text field is active the caret blinks: a few frames a second, without input.
class CaretApp : public ShellApp {
 public:
  static constexpr auto spell = std::chrono::milliseconds(1000);
  CaretApp(GLFWwindow* window, int& frames_in_spell) : window_(window), frames_(frames_in_spell) {}
  void update(Frame&) override {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::Begin("field");
    if (!typing_) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##text", text_, sizeof text_);
    ImGui::End();
    const Clock::time_point now = Clock::now();
    if (!typing_) {
      typing_ = ImGui::GetIO().WantTextInput;
      if (typing_) start_ = now + std::chrono::milliseconds(200);  // after the settling frames
      return;
    }
    if (now < start_) return;
    if (now < start_ + spell) {
      ++frames_;
    } else {
      test::close_window(window_);
    }
  }

 private:
  GLFWwindow* window_;
  int& frames_;
  bool typing_ = false;
  Clock::time_point start_;
  char text_[64] = "caret";
};

TEST(WindowShell, AnActiveTextFieldWakesTheLoopForItsCaret) {
  int frames = 0;
  auto ran = run_app<CaretApp>(small_window("Caelumix caret test"), frames);
  ASSERT_TRUE(ran.ok()) << ran.error();
  std::fprintf(stderr, "frames in 1 s with an active text field: %d\n", frames);
  EXPECT_GE(frames, 2);   // the caret is drawn on and off
  EXPECT_LE(frames, 20);  // but the loop does not run at full speed
}

// ---- Dropped files ----

struct DropSeen {
  bool callback_installed = false;
  std::vector<std::vector<DroppedFile>> drops;  // each frame's non-empty list
};

// Injects a drop through the window's GLFW drop callback, as GLFW calls it for an XDND drop.
class DropApp : public ShellApp {
 public:
  DropApp(GLFWwindow* window, DropSeen& seen) : window_(window), seen_(seen) {}
  void update(Frame& frame) override {
    if (!frame.dropped_files().empty()) seen_.drops.push_back(frame.dropped_files());
    if (++frames_ != 2) {
      frame.request_repaint();
      if (frames_ == 5) test::close_window(window_);
      return;
    }
    GLFWdropfun drop = glfwSetDropCallback(window_, nullptr);
    glfwSetDropCallback(window_, drop);
    seen_.callback_installed = drop != nullptr;
    const char* paths[] = {"/tmp/a b/sky.cmxp", "/tmp/bad\xFF name.cmxp"};
    if (drop) {
      drop(window_, 2, paths);  // no repaint request: the drop itself brings the next frame
    } else {
      test::close_window(window_);
    }
  }

 private:
  GLFWwindow* window_;
  DropSeen& seen_;
  int frames_ = 0;
};

TEST(WindowShell, DroppedFilesReachTheNextFrameOnce) {
  DropSeen seen;
  auto ran = run_app<DropApp>(small_window("Caelumix drop test"), seen);
  ASSERT_TRUE(ran.ok()) << ran.error();
  ASSERT_TRUE(seen.callback_installed);
  ASSERT_EQ(seen.drops.size(), 1u);
  const std::vector<DroppedFile>& files = seen.drops[0];
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, std::filesystem::path("/tmp/a b/sky.cmxp"));
  EXPECT_EQ(files[0].name, "sky.cmxp");
  EXPECT_FALSE(files[0].bytes);
  EXPECT_EQ(files[1].path, std::filesystem::path("/tmp/bad\xFF name.cmxp"));
  EXPECT_EQ(files[1].name, "bad\xEF\xBF\xBD name.cmxp");
}

TEST(WindowShell, AWindowWithoutDropsInstallsNoDropCallback) {
  DropSeen seen;
  ShellOptions options = small_window("Caelumix no-drop test");
  options.window.drag_and_drop = false;
  auto ran = run_app<DropApp>(options, seen);
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_FALSE(seen.callback_installed);
  EXPECT_TRUE(seen.drops.empty());
}

}  // namespace
}  // namespace caelumix
