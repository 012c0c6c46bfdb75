#include "shell/shortcuts.h"

#include "shell/imgui_input.h"

#include <algorithm>

namespace caelumix {

namespace {

bool is_letter(int key) { return key >= 'A' && key <= 'Z'; }

// ImGui's own notion of the platform: its macOS behaviours take Cmd (Super) for Ctrl.
bool command_held(const ImGuiIO& io) { return io.ConfigMacOSXBehaviors ? io.KeySuper : io.KeyCtrl; }

// Whether `c` is a character that a press of `key` with modifiers held can queue: the letter
// in either case, its control code, or the digit.
bool typed_by(ImWchar c, int key) {
  if (is_letter(key)) return c == key || c == key - 'A' + 'a' || c == (key & 0x1F);
  return c == key;
}

}  // namespace

std::vector<int> consume_command_keys(ImGuiIO& io, std::span<const int> keys) {
  std::vector<int> pressed;
  if (!command_held(io)) return pressed;
  for (int key : keys) {
    if (!gui::key_pressed(io, key)) continue;
    pressed.push_back(key);
    gui::forget_key_press(io, key);
  }
  if (pressed.empty()) return pressed;
  // The character a consumed press queued came last among those it could have queued.
  std::vector<int> unmatched = pressed;
  ImVector<ImWchar>& queue = io.InputQueueCharacters;
  for (int i = queue.Size - 1; i >= 0 && !unmatched.empty(); --i) {
    const auto it = std::find_if(unmatched.begin(), unmatched.end(),
                                 [&](int key) { return typed_by(queue[i], key); });
    if (it == unmatched.end()) continue;
    unmatched.erase(it);
    queue.erase(queue.begin() + i);
  }
  return pressed;
}


}  // namespace caelumix
