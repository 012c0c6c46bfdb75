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
  // ImGui 1.86 reads keys as down or up once a frame, so a key pressed and released between
  // two frames (a quick tap, or keys typed during a long frame) would never be seen: once a
  // key went down, releases wait for the frame after the one that saw the press.
  struct Key {
    int key, scancode, mods;
  };
  std::vector<int> pressed;  // since the last frame began
  std::vector<Key> held_releases;
  // Characters typed while releases are held wait with them: ImGui drops typed characters
  // while Ctrl reads as down, and a held Ctrl release would eat the first letter after a chord.
  std::vector<unsigned int> held_characters;
};

// Installs the callbacks on `window`, which keeps a pointer to `events` (its user pointer).
// Call before ImGui's backend installs its callbacks.
void install_window_callbacks(GLFWwindow* window, WindowEvents& events, bool accept_drops);

// Puts our key and character callbacks in front of ImGui's backend, holding back key releases
// that come after a press since the last frame began, and the characters typed after them. Call after ImGui's backend installed its callbacks.
void install_key_callback(GLFWwindow* window);

// Once a frame has read the keys: hands ImGui the releases held back, so that the next frame
// sees them; forgets which keys were pressed. True when there were any (the next frame must
// come).
bool release_held_keys(GLFWwindow* window, WindowEvents& events);

}  // namespace caelumix
