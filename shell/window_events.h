#pragma once
// The window's GLFW callbacks of our own: they note that input arrived (so the event loop
// draws) and collect dropped files. ImGui's GLFW backend, installed after them, calls them
// before its own.

#include "shell/frame.h"

#include <vector>

struct GLFWwindow;

namespace caelumix {

// What the callbacks gathered since the frame before.
struct WindowEvents {
  bool input = false;  // keys, characters, pointer, focus, drops, size, exposure
  std::vector<DroppedFile> dropped;
};

// Installs the callbacks on `window`, which keeps a pointer to `events` (its user pointer).
// Call before ImGui's backend installs its callbacks.
void install_window_callbacks(GLFWwindow* window, WindowEvents& events, bool accept_drops);

}  // namespace caelumix
