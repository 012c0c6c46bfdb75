#pragma once
// Inside the GUI toolkit: every use of ImGui's version-specific input API (1.86 keeps keys as
// io.KeysDown indexed by the backend's key codes) lives behind these calls, so a newer ImGui
// changes this file alone.

#include <imgui.h>

namespace caelumix::gui_detail {

// True when this frame holds a fresh press of ImGui's named key (ImGuiKey_Escape). The press
// is taken out of the frame's input: nothing drawn later sees the key pressed or held.
bool take_key_press(ImGuiKey key);

}  // namespace caelumix::gui_detail
