// The window shell's cost: CPU time per frame of ImGui's demo window in a 1440 x 880 window
// while the app repaints continuously, and the frames and CPU time of the same window left
// idle. Needs a display (DISPLAY); on a machine without one, start Xvfb first.
#include "shell/window_shell.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The process's CPU time (every thread, llvmpipe's included), in seconds.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
  int busy_frames = 0;
  double busy_wall = 0, busy_cpu = 0;
  int idle_frames = 0;
  double idle_wall = 0, idle_cpu = 0;
};

class DemoApp : public caelumix::ShellApp {
 public:
  static constexpr int warm_up = 30, measured = 300;
  static constexpr auto idle_spell = std::chrono::seconds(2);

  DemoApp(GLFWwindow* window, Figures& figures) : window_(window), figures_(figures) {}
  ~DemoApp() override {
    if (closer_.joinable()) closer_.join();
  }

  void update(caelumix::Frame& frame) override {
    ImGui::ShowDemoWindow();
    ++frames_;
    const Clock::time_point now = Clock::now();
    if (frames_ < warm_up + measured) {
      if (frames_ == warm_up) mark(now);
      frame.request_repaint();
      return;
    }
    if (frames_ == warm_up + measured) {
      figures_.busy_frames = measured;
      figures_.busy_wall = seconds_since(now);
      figures_.busy_cpu = cpu_seconds() - cpu_mark_;
      mark(now);
      // Ends the idle spell from outside: the empty event that wakes the loop is no input,
      // so it brings no frame either.
      closer_ = std::thread([this] {
        std::this_thread::sleep_for(idle_spell);
        figures_.idle_wall = seconds_since(Clock::now());
        figures_.idle_cpu = cpu_seconds() - cpu_mark_;
        figures_.idle_frames = idle_frames_;
        glfwSetWindowShouldClose(window_, GLFW_TRUE);  // GLFW lets any thread set the flag
        glfwPostEmptyEvent();
      });
      return;
    }
    ++idle_frames_;
  }

 private:
  void mark(Clock::time_point now) {
    wall_mark_ = now;
    cpu_mark_ = cpu_seconds();
  }
  double seconds_since(Clock::time_point now) const {
    return std::chrono::duration<double>(now - wall_mark_).count();
  }

  GLFWwindow* window_;
  Figures& figures_;
  int frames_ = 0;
  Clock::time_point wall_mark_;
  double cpu_mark_ = 0;
  std::atomic<int> idle_frames_ = 0;
  std::thread closer_;
};

}  // namespace

int main() {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_shell_frames needs a display (DISPLAY)\n");
    return 1;
  }
  Figures figures;
  GLFWwindow* window = nullptr;
  caelumix::ShellOptions options;
  options.window.title = "Caelumix shell benchmark";
  options.window_hook = [&](GLFWwindow* opened) { window = opened; };
  auto ran = caelumix::run_shell("Caelumix", options, [&](const caelumix::CreationContext& context)
                                     -> caelumix::GpuResult<std::unique_ptr<caelumix::ShellApp>> {
    if (!context.render_state) {
      return caelumix::GpuResult<std::unique_ptr<caelumix::ShellApp>>::failure(context.gpu_error);
    }
    return std::unique_ptr<caelumix::ShellApp>(std::make_unique<DemoApp>(window, figures));
  });
  if (!ran) {
    std::fprintf(stderr, "Error: %s\n", ran.error().c_str());
    return 1;
  }
  std::printf("ImGui demo window, 1440 x 880, repainting: %d frames in %.2f s wall, "
              "%.2f ms CPU a frame\n",
              figures.busy_frames, figures.busy_wall, 1000 * figures.busy_cpu / figures.busy_frames);
  std::printf("idle: %d frames in %.2f s, %.1f ms CPU in all\n", figures.idle_frames,
              figures.idle_wall, 1000 * figures.idle_cpu);
  return 0;
}
