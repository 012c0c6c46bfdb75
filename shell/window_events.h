#pragma once
// The window's GLFW callbacks of our own: they note that input arrived (so the event loop
// draws) and collect dropped files. ImGui's GLFW backend, installed after them, calls them
// before its own.

#include "shell/frame.h"
#include "shell/key_queue.h"

#include <vector>

struct GLFWwindow;

namespace caelumix {

// What the callbacks gathered since the frame before.
struct WindowEvents {
  bool input = false;  // keys, characters, pointer, focus, drops, size, exposure
  std::vector<DroppedFile> dropped;
  // Keys and characters that wait for a later frame, so that each frame sees at most one
  // change of a key (ImGui 1.86 reads keys as down or up once a frame).
  KeyQueue keys;
};

// Installs the callbacks on `window`, which keeps a pointer to `events` (its user pointer).
// Call before ImGui's backend installs its callbacks.
void install_window_callbacks(GLFWwindow* window, WindowEvents& events, bool accept_drops);

// Puts our key and character callbacks in front of ImGui's backend: they pass on at once what
// the coming frame may see and queue the rest. Call after ImGui's backend installed its
// callbacks.
void install_key_callback(GLFWwindow* window);

// Once a frame has read the keys: hands ImGui what waited for the next frame. True when anything
// was handed over or still waits (the next frame must come).
bool hand_over_waiting_keys(GLFWwindow* window, WindowEvents& events);

}  // namespace caelumix
