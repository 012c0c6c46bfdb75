// Combo boxes and the colour button.
#include "shell/gui_context.h"
#include "shell/gui_layout.h"
#include "shell/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace caelumix::gui {

using namespace gui_detail;

namespace {
// Draws a combo box whose list the caller fills, and a swatch that opens a colour picker. A Combo
// is a scope: its constructor draws the closed frame, opens the popup on a press and begins it
// while it is open, the caller then submits the entries, and the destructor ends what was begun.
// colour_button does everything in one call and writes the caller's bytes only after an edit in
// the picker. Whether a popup is open from frame to frame is remembered by ImGui.
constexpr float kMinComboWidth = 56;
}  // namespace

Combo::Combo(std::string_view id_label, std::string_view closed_text) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  if (window->SkipItems) return;
  const ImGuiStyle& style = g.Style;
  const float height = frame_height();
  const float arrow = height;
  const ImVec2 text_size = ImGui::CalcTextSize(closed_text.data(), closed_text.data() + closed_text.size());
  const float width = std::max(kMinComboWidth, text_size.x + style.FramePadding.x * 2 + arrow);
  const ImRect bb = place(ImVec2(width, height));
  const ImGuiID id = window->GetID(id_label.data(), id_label.data() + id_label.size());
  ImGui::ItemSize(bb, style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, id, &bb)) return;
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  const ImGuiID popup_id = ImHashStr("##ComboPopup", 0, id);
  bool popup_open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
  if (pressed && !popup_open) {
    ImGui::OpenPopupEx(popup_id, ImGuiPopupFlags_None);
    popup_open = true;
  }
  const float value_right = bb.Max.x - arrow;
  window->DrawList->AddRectFilled(bb.Min, ImVec2(value_right, bb.Max.y),
                                  ImGui::GetColorU32(hovered || popup_open ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg),
                                  style.FrameRounding, ImDrawFlags_RoundCornersLeft);
  window->DrawList->AddRectFilled(ImVec2(value_right, bb.Min.y), bb.Max,
                                  ImGui::GetColorU32(hovered || popup_open ? ImGuiCol_ButtonHovered : ImGuiCol_Button),
                                  style.FrameRounding, ImDrawFlags_RoundCornersRight);
  ImGui::RenderArrow(window->DrawList,
                     ImVec2(value_right + style.FramePadding.y, bb.Min.y + style.FramePadding.y),
                     ImGui::GetColorU32(ImGuiCol_Text), ImGuiDir_Down, 1.0f);
  ImGui::RenderTextClipped(bb.Min + style.FramePadding, ImVec2(value_right, bb.Max.y),
                           closed_text.data(), closed_text.data() + closed_text.size(), &text_size,
                           ImVec2(0, 0));
  log_item({ItemKind::combo, id_text_of(id_label), id, bb, popup_open, closed_text});
  // The popup's window keeps this frame as the item before it, and gives it back at its end,
  // so a hover text after the Combo's scope lands on the closed frame.
  // ImGui's regular height is 8 lines of text, fewer than 8 of our entries (a frame high each):
  // the list takes the height of all its entries, up to the screen's.
  if (popup_open) open_ = ImGui::BeginComboPopup(popup_id, bb, ImGuiComboFlags_HeightLargest);
}

Combo::~Combo() {
  if (open_) ImGui::EndCombo();
}

bool colour_button(std::string_view id, std::array<std::uint8_t, 3>& rgb) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  if (window->SkipItems) return false;
  const float height = frame_height();
  const ImRect bb = place(ImVec2(height * 2, height));
  // Keeps the fixed names below apart between colour buttons. OpenPopup and BeginPopup must both
  // run under it, or their ids would differ.
  ImGui::PushID(id.data(), id.data() + id.size());
  const ImVec4 shown(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
  const ImGuiColorEditFlags button_flags =
      ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop;
  const bool clicked = ImGui::ColorButton("##swatch", shown, button_flags, bb.GetSize());
  // Seven characters, as in #ff8000, and the closing zero fill it exactly.
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  // Logged before the popup begins, as the picker's items would replace LastItemData.
  log_item({ItemKind::colour, id_text_of(id), GImGui->LastItemData.ID, GImGui->LastItemData.Rect,
            std::nullopt, hex});
  if (clicked) ImGui::OpenPopup("##picker");
  bool changed = false;
  if (ImGui::BeginPopup("##picker")) {
    float picked[3] = {shown.x, shown.y, shown.z};
    const ImGuiColorEditFlags picker_flags =
        ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_PickerHueBar | ImGuiColorEditFlags_DisplayRGB |
        ImGuiColorEditFlags_DisplayHex | ImGuiColorEditFlags_Uint8 | ImGuiColorEditFlags_NoOptions;
    // ImGui edits floats; only an edit of the user's turns them back into bytes, so a colour
    // that nobody touched keeps its bytes exactly.
    if (ImGui::ColorPicker3("##picker", picked, picker_flags)) {
      std::array<std::uint8_t, 3> bytes{};
      // Clamping keeps the cast within a byte, and rounding brings an untouched channel back to
      // its own: 128 / 255 returns as 128, where cutting could give 127.
      for (int i = 0; i < 3; ++i)
        bytes[i] = static_cast<std::uint8_t>(std::lround(std::clamp(picked[i], 0.0f, 1.0f) * 255.0f));
      // Compared before the assignment: an edit from 0.500 to 0.501 stays at byte 128 and reports
      // no change.
      changed = bytes != rgb;
      rgb = bytes;
    }
    ImGui::EndPopup();
  }
  ImGui::PopID();
  return changed;
}

}  // namespace caelumix::gui
