// The window shell under the test display: a presented frame shows up in a screenshot of the
// window, and the program fails with one "Error: " line when it has no window system or GPU.
#include "shell/window_shell.h"
#include "tests/support/window_driver.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace caelumix {
namespace {

// What the app saw, kept by the test: the app itself goes with the window.
struct Observed {
  std::string gpu;
  bool encodes_srgb = false;
  WGPUTextureFormat surface_format = WGPUTextureFormat_Undefined;
  ImVec2 size;  // of the frames, in pixels
  test::DecodedPng picture;
};

// Clears every frame to a known colour and, once a few frames are out, screenshots its own
// window while it goes on presenting (a capture after the last frame may show black).
class ScreenshotApp : public ShellApp {
 public:
  ScreenshotApp(const RenderState& state, GLFWwindow* window, Observed& seen)
      : window_(window), seen_(seen) {
    seen_.gpu = state.gpu.describe();
    seen_.encodes_srgb = state.surface_encodes_srgb;
    seen_.surface_format = state.surface_format;
  }
  std::array<uint8_t, 4> clear_colour() const override { return {204, 51, 26, 255}; }

  void update(Frame& frame) override {
    const ImGuiIO& io = ImGui::GetIO();
    seen_.size = ImVec2(io.DisplaySize.x * io.DisplayFramebufferScale.x,
                        io.DisplaySize.y * io.DisplayFramebufferScale.y);
    frame.request_repaint();  // keep presenting while the capture runs
    if (capture_.drive(window_, ++frames_ == 10)) seen_.picture = capture_.picture();
  }

 private:
  GLFWwindow* window_;
  Observed& seen_;
  int frames_ = 0;
  test::WindowScreenshot capture_;
};

// Runs the program with `environment` prefixed and returns its exit code and standard error.
std::pair<int, std::string> run_program(const std::string& environment) {
  std::string command = "env " + environment + " " + CAELUMIX_EXECUTABLE + " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string output;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The program's own lines among the driver's chatter (Vulkan loader and Dawn warnings).
std::vector<std::string> error_lines(const std::string& output) {
  std::vector<std::string> lines;
  for (const std::string& line : test::lines_of(output)) {
    if (line.rfind("Error: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(WindowPresent, ScreenshotShowsThePresentedFrame) {
  Observed seen;
  ShellOptions options;
  options.window.title = "Caelumix window test";
  options.window.width = 320;
  options.window.height = 200;
  options.window.min_width = 100;
  options.window.min_height = 100;
  auto ran = test::run_test_window(options, [&](const RenderState& state, GLFWwindow* window) {
    return std::unique_ptr<ShellApp>(std::make_unique<ScreenshotApp>(state, window, seen));
  });
  ASSERT_TRUE(ran.ok()) << ran.error();
  ASSERT_EQ(seen.picture.error, "");
  std::fprintf(stderr, "window on %s, surface format 0x%x, %s\n", seen.gpu.c_str(),
               unsigned(seen.surface_format),
               seen.encodes_srgb ? "sRGB-encoded by the surface" : "values shown as written");
  EXPECT_EQ(seen.size.x, 320);
  EXPECT_EQ(seen.size.y, 200);

  const test::DecodedPng& image = seen.picture;
  ASSERT_EQ(image.width, 320u);
  ASSERT_EQ(image.height, 200u);
  // The clear colour's sRGB bytes, whichever way the surface encodes.
  const test::Rgb expected{204, 51, 26};
  int wrong = 0;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const test::Rgb seen_pixel = test::pixel_at(image, x, y);
      if (seen_pixel != expected && wrong++ < 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << test::to_text(seen_pixel)
                      << ", not " << test::to_text(expected);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(WindowPresent, ProgramWithoutAGpuOrADisplayFailsWithOneErrorLine) {
  std::string display = test::test_display();
  ASSERT_FALSE(display.empty()) << "no display: run the tests with scripts/test";
  struct Case {
    std::string environment;
    std::string message_start;
  };
  const Case cases[] = {
      // On this machine Vulkan has no adapter that Dawn accepts.
      {"DISPLAY=" + display + " WEBGPU_BACKEND=vulkan",
       "Error: Caelumix needs a GPU that it can reach through WebGPU (DX12, Vulkan or Metal); "
       "no GPU adapter answered on Vulkan."},
      {"-u DISPLAY -u WAYLAND_DISPLAY", "Error: The window system could not be started: "},
      {"DISPLAY=" + display + " WEBGPU_BACKEND=warp", "Error: Caelumix needs a GPU"},
  };
  for (const Case& c : cases) {
    auto [code, output] = run_program(c.environment);
    EXPECT_EQ(code, 1) << c.environment << "\n" << output;
    auto lines = error_lines(output);
    ASSERT_EQ(lines.size(), 1u) << c.environment << "\n" << output;
    EXPECT_EQ(lines[0].rfind(c.message_start, 0), 0u) << lines[0];
  }
}

}  // namespace
}  // namespace caelumix
