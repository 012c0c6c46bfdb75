/*
 * Records that something happened to a GLFW window, collects dropped files, and delays key
 * releases on their way to ImGui. The plain callbacks only set a flag in the WindowEvents found
 * through the window's user pointer. The key and character callbacks stand in front of ImGui's
 * backend and queue what has to wait behind a fresh key press; a later call replays those queues
 * into the backend. The plain callbacks go in before the backend's, the key and character ones
 * after.
 */
#include "shell/window_events.h"

#include "shell/dropped_files.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>


namespace caelumix {

namespace {

WindowEvents& events_of(GLFWwindow* window) {
  return *static_cast<WindowEvents*>(glfwGetWindowUserPointer(window));
}

void note_input(GLFWwindow* window) { events_of(window).input = true; }

void on_drop(GLFWwindow* window, int count, const char** paths) {
  WindowEvents& events = events_of(window);
  for (int i = 0; i < count; ++i) events.dropped.push_back(dropped_file_from_path(paths[i]));
  events.input = true;
}

void on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  WindowEvents& events = events_of(window);
  // Once a key went down since the last frame began, every release waits for the frame after:
  // a quick ctrl+s whose ctrl comes up before the s still reaches the frame as a chord.
  auto& pressed = events.pressed;
  if (action == GLFW_RELEASE && !pressed.empty()) {
    events.held_releases.push_back({key, scancode, mods});
    // The backend is not called here, so the note_input it chains to does not run and the flag is
    // set by hand.
    events.input = true;
    return;
  }
  if (action == GLFW_PRESS) pressed.push_back(key);
  ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
}

void on_character(GLFWwindow* window, unsigned int c) {
  WindowEvents& events = events_of(window);
  if (!events.held_releases.empty()) {
    events.held_characters.push_back(c);
    events.input = true;
    return;
  }
  ImGui_ImplGlfw_CharCallback(window, c);
}

}  // namespace

void install_key_callback(GLFWwindow* window) {
  // These replace the backend's callbacks, which on_key and on_character then call themselves.
  // Installed before the backend, they would become its chained callbacks and the calls would
  // recurse without end.
  glfwSetKeyCallback(window, &on_key);
  glfwSetCharCallback(window, &on_character);
}

bool release_held_keys(GLFWwindow* window, WindowEvents& events) {
  // Cleared even when nothing is held, so a release that comes before the next press goes straight
  // through.
  events.pressed.clear();
  // Characters are held only while a release is, so with no releases there are no characters to
  // replay either.
  if (events.held_releases.empty()) return false;
  const std::vector<WindowEvents::Key> releases = std::move(events.held_releases);
  events.held_releases.clear();
  // Releases go first, so Ctrl already reads as up when the characters arrive. Calling the backend
  // directly keeps on_key from queueing them again.
  for (const WindowEvents::Key& k : releases) ImGui_ImplGlfw_KeyCallback(window, k.key, k.scancode, GLFW_RELEASE, k.mods);
  const std::vector<unsigned int> characters = std::move(events.held_characters);
  events.held_characters.clear();
  for (unsigned int c : characters) ImGui_ImplGlfw_CharCallback(window, c);
  return true;
}

void install_window_callbacks(GLFWwindow* window, WindowEvents& events, bool accept_drops) {
  glfwSetWindowUserPointer(window, &events);
  // The ones ImGui's backend chains to.
  glfwSetKeyCallback(window, [](GLFWwindow* w, int, int, int, int) { note_input(w); });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int) { note_input(w); });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int, int, int) { note_input(w); });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { note_input(w); });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int) { note_input(w); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { note_input(w); });
  // The ones it leaves alone: it reads the pointer's position and the sizes each frame.
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) { note_input(w); });
  glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int, int) { note_input(w); });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { note_input(w); });
  glfwSetWindowContentScaleCallback(window, [](GLFWwindow* w, float, float) { note_input(w); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { note_input(w); });
  if (accept_drops) glfwSetDropCallback(window, &on_drop);
}

}  // namespace caelumix
