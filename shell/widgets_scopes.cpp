// Id scopes, disabled scopes, scroll areas and the spacing between items.
#include "shell/gui_context.h"
#include "shell/gui_layout.h"
#include "shell/widgets.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace caelumix::gui {

using namespace gui_detail;

IdScope::IdScope(std::string_view text) {
  ImGui::PushID(text.data(), text.data() + text.size());
  state().scopes.push_back({GImGui->CurrentWindow, std::string(text)});
}

IdScope::IdScope(int index) {
  ImGui::PushID(index);
  state().scopes.push_back({GImGui->CurrentWindow, std::to_string(index)});
}

IdScope::~IdScope() {
  state().scopes.pop_back();
  ImGui::PopID();
}

Disabled::Disabled(bool disabled) : disabled_(disabled) {
  if (disabled_) ImGui::BeginDisabled();
}

Disabled::~Disabled() {
  if (disabled_) ImGui::EndDisabled();
}

ScrollArea::ScrollArea(std::string_view id, ScrollSize size, ScrollAxes axes) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  id_ = window->GetID(id.data(), id.data() + id.size());
  place_nested();
  float height = ImGui::GetContentRegionAvail().y;
  if (size == ScrollSize::shrink) {
    const auto& kept = state().scroll_content_heights;
    if (const auto it = kept.find(id_); it != kept.end()) height = std::min(height, it->second);
  }
  // ImGui reads a height of 0 as "all that is left". Named by its id text, the area's window
  // shows in the item log's scopes as "panel/id_…".
  const std::string name(id);
  const ImGuiWindowFlags flags =
      axes == ScrollAxes::both ? ImGuiWindowFlags_HorizontalScrollbar : ImGuiWindowFlags_None;
  ImGui::BeginChildEx(name.c_str(), id_, ImVec2(0, std::max(height, 1.0f)), false, flags);
}

ScrollArea::~ScrollArea() {
  ImGuiWindow* child = GImGui->CurrentWindow;
  const float content = child->DC.CursorMaxPos.y - child->DC.CursorStartPos.y;
  ContextState& s = state();
  const auto it = s.scroll_content_heights.find(id_);
  if (it == s.scroll_content_heights.end() || std::fabs(it->second - content) > 0.5f) {
    s.scroll_content_heights[id_] = content;
    s.needs_another_frame = true;
  }
  ImGui::EndChild();
  nested_done(GImGui->LastItemData.Rect);
}

void space(float points) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  if (window->SkipItems || !(points > 0)) return;
  draw_held();  // the space goes after it
  const std::vector<LayoutFrame>& layouts = state().layouts;
  const LayoutFrame* f =
      !layouts.empty() && layouts.back().window == window ? &layouts.back() : nullptr;
  if (f && f->flow == Flow::right_to_left) {
    state().layouts.back().next_right -= points;
  } else if (f && f->flow != Flow::grid) {
    window->DC.CursorPos.x += points;
  } else if (!f) {
    // Below the spacing the last item left; the space counts towards the content's height.
    window->DC.CursorPos.y += points;
    window->DC.CursorMaxPos.y =
        std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y - GImGui->Style.ItemSpacing.y);
  }
}

void separator() {
  ImGuiWindow* window = GImGui->CurrentWindow;
  if (window->SkipItems) return;
  const std::vector<LayoutFrame>& layouts = state().layouts;
  const bool upright = !layouts.empty() && layouts.back().window == window &&
                       layouts.back().flow != Flow::grid;
  if (upright) {
    if (!hold_separator()) draw_upright_separator();
    return;
  }
  const ImRect bb = place(ImVec2(0, kSeparatorWidth), true);
  // No width of its own, so a menu it stands in keeps the width of its entries.
  ImGui::ItemSize(ImVec2(0, kSeparatorWidth));
  ImGui::ItemAdd(bb, 0);
  const float y = std::floor(bb.GetCenter().y) + 0.5f;
  window->DrawList->AddLine(ImVec2(bb.Min.x, y), ImVec2(bb.Max.x, y), ImGui::GetColorU32(ImGuiCol_Separator));
}

}  // namespace caelumix::gui

namespace caelumix::gui_detail {

void draw_upright_separator() {
  const ImRect bb = place(ImVec2(kSeparatorWidth, frame_height()));
  ImGui::ItemSize(bb.GetSize());
  ImGui::ItemAdd(bb, 0);
  const float x = std::floor(bb.GetCenter().x) + 0.5f;
  GImGui->CurrentWindow->DrawList->AddLine(ImVec2(x, bb.Min.y + 2), ImVec2(x, bb.Max.y - 2),
                                           ImGui::GetColorU32(ImGuiCol_Separator));
}

}  // namespace caelumix::gui_detail
