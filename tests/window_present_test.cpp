// The window shell under the test display: a presented frame shows up in a screenshot of the
// window, and the program fails with one "Error: " line when it has no window system or GPU.
#include "app/app.h"
#include "shell/window_shell.h"

#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace caelumix {
namespace {

// The display the test command started (or the user's own).
std::string test_display() {
  const char* display = std::getenv("CAELUMIX_TEST_DISPLAY");
  if (!display || !*display) display = std::getenv("DISPLAY");
  return display ? display : "";
}

struct Rgba {
  std::vector<uint8_t> pixels;
  uint32_t width = 0, height = 0;
};

Rgba read_png(const std::string& path) {
  Rgba image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGBA;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return {};
  image.width = png.width;
  image.height = png.height;
  return image;
}

// What the app saw, kept by the test: the app itself goes with the window.
struct Observed {
  std::string gpu;
  bool captured = false;
  bool encodes_srgb = false;
  WGPUTextureFormat surface_format = WGPUTextureFormat_Undefined;
  uint32_t width = 0, height = 0;
  std::string failure;
};

// Clears every frame to a known colour and, once a few frames are out, screenshots its own
// window while it goes on presenting (a capture after the last frame may show black).
class ScreenshotApp : public ShellApp {
 public:
  ScreenshotApp(std::string path, Observed& seen) : path_(std::move(path)), seen_(seen) {}
  WGPUColor clear_colour() const override { return {0.8, 0.2, 0.1, 1.0}; }

  void update(ShellFrame& frame) override {
    seen_.gpu = frame.render_state.gpu.describe();
    seen_.encodes_srgb = frame.render_state.surface_encodes_srgb;
    seen_.surface_format = frame.render_state.surface_format;
    seen_.width = frame.width;
    seen_.height = frame.height;
    if (frame.index == 10) start_capture(frame);
    if (capture_ > 0) {
      int status = 0;
      if (waitpid(capture_, &status, WNOHANG) == capture_) {
        seen_.captured = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!seen_.captured) seen_.failure = "import failed";
        capture_ = 0;
        frame.close();
      }
    }
    if (frame.index > 1200) {  // about 20 s
      seen_.failure = "the screenshot never finished";
      frame.close();
    }
  }

 private:
  void start_capture(ShellFrame& frame) {
    std::vector<std::string> args = {"import", "-window", std::to_string(frame.x11_window()),
                                     "png:" + path_};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&capture_, "import", nullptr, nullptr, argv.data(), environ) != 0) {
      seen_.failure = "import could not be started";
      capture_ = 0;
      frame.close();
    }
  }

  std::string path_;
  Observed& seen_;
  pid_t capture_ = 0;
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
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (line.rfind("Error: ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(WindowPresent, ScreenshotShowsThePresentedFrame) {
  std::string display = test_display();
  ASSERT_FALSE(display.empty()) << "no display: run the tests with scripts/test";
  setenv("DISPLAY", display.c_str(), 1);
  std::string shot = testing::TempDir() + "caelumix_window_" + std::to_string(getpid()) + ".png";

  Observed seen;
  WindowOptions options;
  options.title = "Caelumix window test";
  options.width = 320;
  options.height = 200;
  options.min_width = 100;
  options.min_height = 100;
  auto ran = run_window(options, [&](const RenderState* state, const std::string& gpu_error)
                                     -> GpuResult<std::unique_ptr<ShellApp>> {
    if (!state) return GpuResult<std::unique_ptr<ShellApp>>::failure(gpu_error);
    return std::unique_ptr<ShellApp>(std::make_unique<ScreenshotApp>(shot, seen));
  });
  ASSERT_TRUE(ran.ok()) << ran.error();
  ASSERT_TRUE(seen.captured) << seen.failure;
  std::fprintf(stderr, "window on %s, surface format 0x%x, %s\n", seen.gpu.c_str(),
               unsigned(seen.surface_format),
               seen.encodes_srgb ? "sRGB-encoded by the surface" : "values shown as written");
  EXPECT_EQ(seen.width, 320u);
  EXPECT_EQ(seen.height, 200u);

  Rgba image = read_png(shot);
  std::remove(shot.c_str());
  ASSERT_EQ(image.width, 320u);
  ASSERT_EQ(image.height, 200u);
  // (0.8, 0.2, 0.1) as written, or sRGB-encoded when the surface encodes.
  const int expected[3] = {seen.encodes_srgb ? 231 : 204, seen.encodes_srgb ? 124 : 51,
                           seen.encodes_srgb ? 90 : 26};
  int wrong = 0;
  for (uint32_t i = 0; i < image.width * image.height; ++i) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(image.pixels[i * 4 + c] - expected[c]) > 1 && wrong++ < 5) {
        ADD_FAILURE() << "pixel " << i % image.width << "," << i / image.width << " channel "
                      << c << " is " << int(image.pixels[i * 4 + c]) << ", not " << expected[c];
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(WindowPresent, ProgramWithoutAGpuOrADisplayFailsWithOneErrorLine) {
  std::string display = test_display();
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
