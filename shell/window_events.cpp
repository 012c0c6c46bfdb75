#include "shell/window_events.h"

#include "shell/dropped_files.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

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

}  // namespace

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
