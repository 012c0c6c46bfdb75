/*
 * Gathers what GLFW reports between frames into the WindowEvents behind the window's user pointer,
 * and decides when keys and characters reach ImGui. Most callbacks just raise the input flag;
 * drops are also collected. The order of installing matters: install_window_callbacks, then
 * ImGui's backend, then install_key_callback, whose callbacks pass an event to the backend or
 * leave it in the key queue for hand_over_waiting_keys.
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

// The backend's callback runs the one it was installed over, here note_input, so a delivered event
// raises the input flag without help from the caller.
void deliver(GLFWwindow* window, const InputEvent& event) {
  if (event.kind == InputEvent::Kind::character) {
    ImGui_ImplGlfw_CharCallback(window, event.character);
    return;
  }
  const int action = event.action == KeyAction::press     ? GLFW_PRESS
                     : event.action == KeyAction::release ? GLFW_RELEASE
                                                          : GLFW_REPEAT;
  ImGui_ImplGlfw_KeyCallback(window, event.key, event.scancode, action, event.mods);
}

void on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  const KeyAction what = action == GLFW_PRESS     ? KeyAction::press
                         : action == GLFW_RELEASE ? KeyAction::release
                                                  : KeyAction::repeat;
  const InputEvent event = InputEvent::key_event(key, scancode, what, mods);
  WindowEvents& events = events_of(window);
  if (events.keys.arrive(event)) {
    deliver(window, event);
  } else {
    // A queued event has not gone through deliver, so nothing else has raised the flag that gets a
    // frame drawn.
    events.input = true;
  }
}

void on_character(GLFWwindow* window, unsigned int c) {
  const InputEvent event = InputEvent::character_event(c);
  WindowEvents& events = events_of(window);
  if (events.keys.arrive(event)) {
    deliver(window, event);
  } else {
    events.input = true;
  }
}

}  // namespace

// Replaces the backend's callbacks, which deliver calls itself. Installed before the backend,
// these would be the ones it chains to, and a key would go round between on_key and the backend
// without end.
void install_key_callback(GLFWwindow* window) {
  glfwSetKeyCallback(window, &on_key);
  glfwSetCharCallback(window, &on_character);
}

bool hand_over_waiting_keys(GLFWwindow* window, WindowEvents& events) {
  const std::vector<InputEvent> ready = events.keys.next_frame();
  for (const InputEvent& event : ready) deliver(window, event);
  // True also when nothing was ready but something still waits, so the caller keeps frames coming
  // until the queue is empty.
  return !ready.empty() || events.keys.waiting();
}

void install_window_callbacks(GLFWwindow* window, WindowEvents& events, bool accept_drops) {
  // Comes first, since events_of follows this pointer unchecked; events must outlive the
  // callbacks.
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
