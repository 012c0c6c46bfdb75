#pragma once
// Keyboard shortcuts with the command modifier (Ctrl on Linux and Windows, Cmd on macOS),
// taken from the frame's input before any widget sees them. Pure ImGui: keys are GLFW's key
// codes, as ImGui's GLFW backend hands them over.

#include <imgui.h>

#include <span>
#include <string>
#include <vector>

namespace caelumix {

// GLFW's codes of the keys the editor's shortcuts use (a letter's code is its capital's ASCII).
inline constexpr int KEY_E = 69;
inline constexpr int KEY_O = 79;
inline constexpr int KEY_S = 83;

// In one pass over this frame's input (after ImGui::NewFrame, before the widgets), finds the
// presses of command+key for every key of `keys` (Shift or Alt held as well still match) and
// removes each one found from the input: the key no longer reads as down or pressed, and a
// character it queued is dropped, so no widget of this frame sees it. Returns the keys pressed,
// in the order of `keys`.
std::vector<int> consume_command_keys(ImGuiIO& io, std::span<const int> keys);

}  // namespace caelumix
