#pragma once
// Driving the window shell under the test display: running a test app in a small window,
// screenshots of that window while it presents, and the X11 tools' view of it.

#include "shell/window_shell.h"
#include "tests/support/decoders.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct GLFWwindow;

namespace caelumix::test {

// The display the test command started (or the user's own); empty when there is none.
std::string test_display();

// The window's X11 id, for screenshots and X11 tools.
unsigned long x11_window_id(GLFWwindow* window);
// Ends the shell's run after the frame (call on the GUI thread).
void close_window(GLFWwindow* window);

// Makes the test's app once the window and its GPU exist.
using TestAppMaker =
    std::function<std::unique_ptr<ShellApp>(const RenderState& state, GLFWwindow* window)>;
// Runs the shell on the test display (DISPLAY is set to it) with `options` and the app from
// `make`. A watchdog closes the window after 20 s, so a stalled loop fails its test instead
// of hanging it.
GpuResult<bool> run_test_window(ShellOptions options, const TestAppMaker& make);

// A screenshot of one window by ImageMagick's import, taken while the window goes on
// presenting: one taken after the last frame may show black.
class WindowScreenshot {
 public:
  ~WindowScreenshot();
  // Starts the capture; false (with error()) when import could not be started.
  bool start(unsigned long window);
  bool running() const { return process_ > 0; }
  // Without blocking: true once the capture has ended, well or not.
  bool finished();
  const DecodedPng& picture() const { return picture_; }
  const std::string& error() const { return picture_.error; }

  // For an app's update, every frame: starts the capture of `window` when `start_now` (once)
  // and closes the window once the capture has ended. True in the frame it ended, well or not.
  bool drive(GLFWwindow* window, bool start_now);

 private:
  bool started_ = false;
  pid_t process_ = 0;
  std::string path_;
  DecodedPng picture_;
};

// The standard output of a shell command (for xprop and xdotool).
std::string command_output(const std::string& command_line);
// A program's output split into its lines, without their line breaks.
std::vector<std::string> lines_of(const std::string& output);

// One pixel of a decoded picture.
struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
Rgb pixel_at(const DecodedPng& picture, uint32_t x, uint32_t y);
std::string to_text(const Rgb& colour);
// How GoogleTest prints one.
inline void PrintTo(const Rgb& colour, std::ostream* out) { *out << to_text(colour); }

}  // namespace caelumix::test
