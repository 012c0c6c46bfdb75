/*
 * Runs test apps in a real GLFW window on an X11 display and looks at that window from outside
 * through child processes. run_test_window picks the display, wraps the caller's window hook to
 * start a watchdog thread, and gives the app maker the window the hook has seen. WindowScreenshot
 * starts its capture without waiting and is then polled frame by frame, so the window can go on
 * presenting.
 */
#include "tests/support/window_driver.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

// Passed on to the import process, which thereby sees the DISPLAY that run_test_window has set.
extern char** environ;
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace caelumix::test {

std::string test_display() {
  const char* display = std::getenv("CAELUMIX_TEST_DISPLAY");
  // A variable that is set but empty counts as unset.
  if (!display || !*display) display = std::getenv("DISPLAY");
  return display ? display : "";
}

unsigned long x11_window_id(GLFWwindow* window) { return glfwGetX11Window(window); }

void close_window(GLFWwindow* window) { glfwSetWindowShouldClose(window, GLFW_TRUE); }

namespace {

// Closes the window if the run is still going after its time is up.
class Watchdog {
 public:
  void arm(GLFWwindow* window) {
    thread_ = std::thread([this, window] {
      std::unique_lock lock(mutex_);
      // The wait returns false only when 20 seconds have passed with done_ still false, so a run
      // that ends early leaves the window alone.
      if (!done_changed_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
        // GLFW lets any thread set the flag; the empty event wakes the loop to see it.
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        glfwPostEmptyEvent();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_all();
    // The thread uses this object's members, so it must end before they go. If arm() was never
    // called there is nothing to join.
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

GpuResult<bool> run_test_window(ShellOptions options, const TestAppMaker& make) {
  const std::string display = test_display();
  if (display.empty()) return GpuResult<bool>::failure("no display: run the tests with scripts/test");
  // GLFW reads DISPLAY when it starts, so this must come before run_shell.
  setenv("DISPLAY", display.c_str(), 1);
  GLFWwindow* window = nullptr;
  Watchdog watchdog;
  auto hook = options.window_hook;
  options.window_hook = [&](GLFWwindow* opened) {
    // The app maker below passes `window` on, so it relies on the shell having called this hook
    // first.
    window = opened;
    watchdog.arm(opened);
    if (hook) hook(opened);
  };
  return run_shell("Caelumix test", options, [&](const CreationContext& context)
                                                  -> GpuResult<std::unique_ptr<ShellApp>> {
    if (!context.render_state) {
      return GpuResult<std::unique_ptr<ShellApp>>::failure(context.gpu_error);
    }
    return make(*context.render_state, window);
  });
}

WindowScreenshot::~WindowScreenshot() {
  // Waits for a capture still under way, so that no zombie is left and import no longer writes the
  // file removed next.
  if (process_ > 0) waitpid(process_, nullptr, 0);
  if (!path_.empty()) std::remove(path_.c_str());
}

bool WindowScreenshot::start(unsigned long window) {
  path_ = write_temp_file("window-" + std::to_string(window) + ".png", {}).string();
  // png24: plain 8-bit RGB whatever the colours (import would store a grey picture as grey).
  std::vector<std::string> args = {"import", "-window", std::to_string(window), "png24:" + path_};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  // The argument list must end in a null pointer. The others point into `args`, which has to live
  // until the spawn.
  argv.push_back(nullptr);
  if (posix_spawnp(&process_, "import", nullptr, nullptr, argv.data(), environ) != 0) {
    process_ = 0;
    picture_.error = "import could not be started";
    return false;
  }
  return true;
}

bool WindowScreenshot::finished() {
  if (process_ <= 0) return true;
  int status = 0;
  // With WNOHANG the result is 0 while import still runs. Once it has ended, process_ is cleared
  // so that its id is not waited for again.
  if (waitpid(process_, &status, WNOHANG) != process_) return false;
  process_ = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    picture_.error = "import failed";
    return true;
  }
  std::ifstream in(path_, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  picture_ = decode_png(bytes);
  return true;
}

bool WindowScreenshot::drive(GLFWwindow* window, bool start_now) {
  // started_ lets start_now stay true over many frames. A failed start closes the window and
  // reports the end in the same frame.
  if (start_now && !started_) {
    started_ = true;
    if (start(x11_window_id(window))) return false;
    close_window(window);
    return true;
  }
  if (!running() || !finished()) return false;
  close_window(window);
  return true;
}

std::string command_output(const std::string& command_line) {
  FILE* pipe = popen(command_line.c_str(), "r");
  if (!pipe) return {};
  std::string output;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::vector<std::string> lines_of(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Empty lines are kept but a final line break adds none: "a\n\nb\n" gives "a", "" and "b".
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

Rgb pixel_at(const DecodedPng& picture, uint32_t x, uint32_t y) {
  // Needs at least three channels and a point inside the picture. At (2, 1) in a picture 10 wide
  // with 3 channels, the index is (10 + 2) * 3 = 36.
  const size_t at = (size_t(y) * picture.width + x) * picture.channels;
  return {picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2]};
}

std::string to_text(const Rgb& colour) {
  char text[48];
  std::snprintf(text, sizeof text, "(%d, %d, %d)", colour.r, colour.g, colour.b);
  return text;
}

}  // namespace caelumix::test
