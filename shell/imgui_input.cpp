/*
 * Reads and changes ImGui's key arrays and the state of its active text field. Keys are fed into
 * KeysDown, ImGui::NewFrame turns them into durations, and the press queries read those, so a fed
 * key counts as pressed only after the next NewFrame. The text queries look into the one
 * InputTextState that the context's fields share, so they check first whose state it is.
 */
#include "shell/imgui_input.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace caelumix::gui {

namespace {

// GLFW reports an unknown key as -1, which would index before the array.
bool in_range(const ImGuiIO& io, int key) { return key >= 0 && key < IM_ARRAYSIZE(io.KeysDown); }

}  // namespace

void use_glfw_key_codes(ImGuiIO& io) {
  constexpr std::pair<ImGuiKey, int> keys[] = {
      {ImGuiKey_Tab, GLFW_KEY_TAB},           {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
      {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},  {ImGuiKey_UpArrow, GLFW_KEY_UP},
      {ImGuiKey_DownArrow, GLFW_KEY_DOWN},    {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
      {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN}, {ImGuiKey_Home, GLFW_KEY_HOME},
      {ImGuiKey_End, GLFW_KEY_END},           {ImGuiKey_Insert, GLFW_KEY_INSERT},
      {ImGuiKey_Delete, GLFW_KEY_DELETE},     {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
      {ImGuiKey_Space, GLFW_KEY_SPACE},       {ImGuiKey_Enter, GLFW_KEY_ENTER},
      {ImGuiKey_Escape, GLFW_KEY_ESCAPE},     {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER},
      {ImGuiKey_A, GLFW_KEY_A},               {ImGuiKey_C, GLFW_KEY_C},
      {ImGuiKey_V, GLFW_KEY_V},               {ImGuiKey_X, GLFW_KEY_X},
      {ImGuiKey_Y, GLFW_KEY_Y},               {ImGuiKey_Z, GLFW_KEY_Z},
  };
  for (const auto& [imgui_key, glfw_key] : keys) io.KeyMap[imgui_key] = glfw_key;
}

void feed_key(ImGuiIO& io, int key, bool down) {
  if (in_range(io, key)) io.KeysDown[key] = down;
}

bool key_down(const ImGuiIO& io, int key) { return in_range(io, key) && io.KeysDown[key]; }

bool key_pressed(const ImGuiIO& io, int key) {
  // NewFrame sets the duration to exactly 0 in the first frame a key is down and adds the frame
  // time after that, so a held key no longer matches.
  return key_down(io, key) && io.KeysDownDuration[key] == 0.0f;
}

void forget_key_press(ImGuiIO& io, int key) {
  if (!in_range(io, key)) return;
  // With the key up and both durations at -1, ImGui sees neither a press nor a release.
  io.KeysDown[key] = false;
  io.KeysDownDuration[key] = -1.0f;
  io.KeysDownDurationPrev[key] = -1.0f;
}

bool take_key_press(ImGuiKey key) {
  ImGuiIO& io = ImGui::GetIO();
  const int index = io.KeyMap[key];
  if (!key_pressed(io, index)) return false;
  forget_key_press(io, index);
  return true;
}

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}  // namespace caelumix::gui

namespace caelumix::gui_detail {

namespace {

// ImGui's state of the text field `id`, while it has the keyboard.
const ImGuiInputTextState* edit_of(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  // InputTextState outlives the editing, so its ID alone does not show that the field is still
  // active.
  if (g.ActiveId != id || g.InputTextState.ID != id) return nullptr;
  return &g.InputTextState;
}

}  // namespace

std::optional<std::string_view> text_in_edit(ImGuiID id) {
  const ImGuiInputTextState* edit = edit_of(id);
  // TextA is the UTF-8 copy of the wide text and may lag behind it; then there is no answer. The
  // view points into ImGui's buffer, so use it before the field changes again.
  if (!edit || !edit->TextAIsValid) return std::nullopt;
  return std::string_view(edit->TextA.Data, static_cast<std::size_t>(edit->CurLenA));
}

bool text_in_edit_is_initial(ImGuiID id, std::string_view text) {
  // Also in the frame in which Escape ended the editing: the state stays the field's.
  const ImGuiInputTextState& edit = GImGui->InputTextState;
  return edit.ID == id && edit.InitialTextA.Data && text == edit.InitialTextA.Data;
}

std::optional<CaretPlace> caret_place(ImGuiID id) {
  const ImGuiInputTextState* edit = edit_of(id);
  if (!edit) return std::nullopt;
  const int caret = std::clamp(edit->Stb.cursor, 0, edit->CurLenW);
  const ImWchar* text = edit->TextW.Data;
  CaretPlace place;
  place.line = static_cast<int>(std::count(text, text + caret, ImWchar('\n')));
  // In "ab\ncd" with the caret at 4, one line break lies before it, so the line is 1; line_start
  // goes back to 3 and the column is the advance of "c". The field's font must be the current one.
  int line_start = caret;
  while (line_start > 0 && text[line_start - 1] != '\n') --line_start;
  const ImFont* font = ImGui::GetFont();
  for (int i = line_start; i < caret; ++i) place.column += font->GetCharAdvance(text[i]);
  return place;
}

void let_go_of_keyboard() { ImGui::ClearActiveID(); }

void keep_sideways_arrows_for_active_item() {
  GImGui->ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right);
}

void forget_window_settings() { ImGui::ClearIniSettings(); }

}  // namespace caelumix::gui_detail
