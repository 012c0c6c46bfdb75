// Text fields on std::string: a single line, and the multi-line code editor.
#include "shell/gui_context.h"
#include "shell/gui_layout.h"
#include "shell/widgets.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace caelumix::gui {

using namespace gui_detail;

namespace {

// Characters of room kept beside the caret when it is scrolled to, and after the widest line.
constexpr float kCaretRoom = 4;

// Lets ImGui grow (and shrink) the string it edits: no length limit.
int resize_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    // BufTextLen leaves out the terminator, which std::string keeps by itself. Resizing may move
    // the storage, so Buf has to be pointed at it again before ImGui goes on writing.
    text->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

// ImGui shows nothing of a label from "##" on but still hashes it into the id: "name" becomes
// "##name", and "##name" stays as it is.
std::string hidden_label(std::string_view id) {
  return id.starts_with("##") ? std::string(id) : "##" + std::string(id);
}

// The widest line of `text` in the current font.
float widest_line(const std::string& text) {
  float widest = 0;
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest, ImGui::CalcTextSize(text.data() + begin, text.data() + end).x);
    begin = end + 1;
  }
  return widest;
}

// Scrolls the window holding the editor so the caret stays in view when it moved: its line
// up and down, its place on the line sideways.
void keep_caret_visible(ImGuiID id, const ImRect& frame, ImVec2 padding) {
  ImGuiContext& g = *GImGui;
  ContextState& s = state();
  const std::optional<CaretPlace> caret = caret_place(id);
  if (!caret) {
    if (s.caret_owner == id) s.caret_owner = 0;
    return;
  }
  if (s.caret_owner == id && s.caret_seen == *caret) return;
  s.caret_owner = id;
  s.caret_seen = *caret;
  const int line = caret->line;
  const float column = caret->column;

  ImGuiWindow* window = g.CurrentWindow;
  const ImRect visible = window->InnerClipRect;
  const float top = frame.Min.y + padding.y + static_cast<float>(line) * g.FontSize;
  const float bottom = top + g.FontSize;
  if (top < visible.Min.y) ImGui::SetScrollY(window->Scroll.y - (visible.Min.y - top));
  else if (bottom > visible.Max.y) ImGui::SetScrollY(window->Scroll.y + (bottom - visible.Max.y));
  // Sideways with a margin of a few characters, so the text near the caret shows too.
  const float margin = std::min(kCaretRoom * g.Font->GetCharAdvance(' '), visible.GetWidth() / 4);
  const float left = frame.Min.x + padding.x + column;
  if (left - margin < visible.Min.x)
    ImGui::SetScrollX(std::max(0.0f, window->Scroll.x - (visible.Min.x - left + margin)));
  else if (left + margin > visible.Max.x)
    ImGui::SetScrollX(window->Scroll.x + (left + margin - visible.Max.x));
}

}  // namespace

bool text_field(std::string_view id, std::string& text) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  if (window->SkipItems) return false;
  const ImRect bb = place(ImVec2(available_width(), frame_height()), true);
  const std::string label = hidden_label(id);
  ImGui::SetNextItemWidth(bb.GetWidth());
  // The buffer size counts the terminator, so a capacity of 15 is passed as 16.
  const bool changed = ImGui::InputText(label.c_str(), text.data(), text.capacity() + 1,
                                        ImGuiInputTextFlags_CallbackResize, resize_string, &text);
  log_item({ItemKind::text_edit, id_text_of(label), GImGui->LastItemData.ID, bb, std::nullopt, text});
  return changed;
}

bool code_editor(std::string_view id, std::string& text, int rows) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  if (window->SkipItems) return false;
  const ImVec2 padding(4, 2);
  ImGui::PushFont(font(Font::monospace));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, padding);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  const float height = static_cast<float>(std::max(rows, lines)) * g.FontSize + padding.y * 2;
  // As wide as the widest line and room for the caret after it, so ImGui never scrolls the
  // text inside its frame (which hid the rest of a long line): the scroll area around does.
  const float caret_room = kCaretRoom * g.Font->GetCharAdvance(' ');
  const float width = std::max(available_width(), widest_line(text) + caret_room + padding.x * 2);
  const ImRect bb = place(ImVec2(width, height));
  const std::string label = hidden_label(id);
  const ImGuiID editor_id = window->GetID(label.c_str());
  // While ImGui's field has the keyboard it edits a copy of its own, writes that over the bound
  // text every frame, and on Escape puts back the text it started with. The editor lets go of
  // the keyboard instead, keeping the text as it stands, when Escape is pressed, and when the
  // text was replaced from outside since the last frame (a file opened, a panel edit), which
  // the old copy would otherwise overwrite.
  if (const std::optional<std::string_view> editing = text_in_edit(editor_id))
    if (*editing != text || gui::key_pressed(ImGuiKey_Escape)) let_go_of_keyboard();
  const bool changed = ImGui::InputTextMultiline(
      label.c_str(), text.data(), text.capacity() + 1, bb.GetSize(),
      ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_CallbackResize |
          ImGuiInputTextFlags_NoHorizontalScroll,
      resize_string, &text);
  log_item({ItemKind::text_edit, id_text_of(label), g.LastItemData.ID, bb, std::nullopt, text});
  keep_caret_visible(editor_id, bb, padding);
  ImGui::PopStyleVar();
  ImGui::PopFont();
  return changed;
}

}  // namespace caelumix::gui
