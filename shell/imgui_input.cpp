#include "shell/imgui_input.h"

namespace caelumix::gui_detail {

namespace {

// Takes the key at io.KeysDown[index] out of this frame and the rest of its press.
void forget_press(ImGuiIO& io, int index) {
  io.KeysDown[index] = false;
  io.KeysDownDuration[index] = -1.0f;
  io.KeysDownDurationPrev[index] = -1.0f;
}

}  // namespace

bool take_key_press(ImGuiKey key) {
  ImGuiIO& io = ImGui::GetIO();
  const int index = io.KeyMap[key];
  if (index < 0 || index >= IM_ARRAYSIZE(io.KeysDown)) return false;
  if (!io.KeysDown[index] || io.KeysDownDuration[index] != 0.0f) return false;
  forget_press(io, index);
  return true;
}

}  // namespace caelumix::gui_detail
