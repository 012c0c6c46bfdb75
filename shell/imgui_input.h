#pragma once
// ImGui's version-specific input, in one place: 1.86 keeps keys as io.KeysDown and io.KeyMap,
// indexed by the backend's key codes (GLFW's), with their durations; it keeps a text field's
// working copy and caret in its internal InputTextState. Every use of them lives behind these
// calls, so a newer ImGui changes this file alone. Keys are GLFW's codes (GLFW_KEY_O).

#include <imgui.h>

#include <optional>
#include <string_view>

namespace caelumix::gui {

// Input as ImGui's GLFW backend hands it over, for driving ImGui without a window (tests).
void use_glfw_key_codes(ImGuiIO& io);  // the backend's key map
void feed_key(ImGuiIO& io, int key, bool down);

// The keys of the current frame. A press is a key that went down in this frame (not a repeat).
bool key_down(const ImGuiIO& io, int key);
bool key_pressed(const ImGuiIO& io, int key);
// Takes a press of this frame out of the input: nothing drawn later sees the key pressed or
// held, for the rest of this press.
void forget_key_press(ImGuiIO& io, int key);
// The same for ImGui's named key (ImGuiKey_Escape): true when it was pressed in this frame, and
// then taken.
bool take_key_press(ImGuiKey key);
// Whether ImGui's named key was pressed in this frame (it stays in the input).
bool key_pressed(ImGuiKey key);

}  // namespace caelumix::gui

namespace caelumix::gui_detail {

// The text that the text field `id` is editing, ImGui's working copy; none while it does not
// have the keyboard.
std::optional<std::string_view> text_in_edit(ImGuiID id);
// Whether `text` is what the text field `id` started with (Escape puts that back), also in
// the frame in which it let go of the keyboard.
bool text_in_edit_is_initial(ImGuiID id, std::string_view text);
// Where the caret of the text field `id` stands while it has the keyboard: its 0-based line
// and its distance from the line's start in the current font.
struct CaretPlace {
  int line = 0;
  float column = 0;
  bool operator==(const CaretPlace&) const = default;
};
std::optional<CaretPlace> caret_place(ImGuiID id);
// The active item (a text field) lets go of the keyboard; a text field keeps its text as it
// stands.
void let_go_of_keyboard();
// The left and right arrow keys belong to the active item (a slider) while it is held, not to
// ImGui's navigation.
void keep_sideways_arrows_for_active_item();
// Drops what ImGui keeps of its windows (positions, sizes), as if it had never kept them.
void forget_window_settings();

}  // namespace caelumix::gui_detail
