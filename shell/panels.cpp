// The window's panel layout: strips cut from the free area, each panel an ImGui window of its
// own, so no panel takes another's input.
#include "shell/gui_context.h"
#include "shell/widgets.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace caelumix::gui {

using namespace gui_detail;

namespace {

constexpr float kMinBarHeight = 20;
const ImVec2 kBarMargin(8, 2);
constexpr float kCentralMargin = 8;
constexpr float kEdgeGrip = 5;  // how far into a side panel its inner edge can be grabbed

constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
    ImGuiWindowFlags_NoFocusOnAppearing;

enum class Edge { top, bottom, left, right };

PanelMemory& memory_of(std::string_view id) {
  return state().panels[ImHashStr(id.data(), id.size())];
}

// Begins the panel's window over `rect`, with `margin` inside it, filled with the theme's panel
// colour or not.
ImGuiWindow* begin_panel(std::string_view id, const ImRect& rect, ImVec2 margin, bool fill) {
  const std::string name(id);
  ImGui::SetNextWindowPos(rect.Min, ImGuiCond_Always);
  ImGui::SetNextWindowSize(rect.GetSize(), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin(name.c_str(), nullptr, kPanelFlags | (fill ? 0 : ImGuiWindowFlags_NoBackground));
  ImGui::PopStyleVar(3);
  log_item({ItemKind::panel, id, 0, rect, std::nullopt, ""});
  return GImGui->CurrentWindow;
}

// The separator line along the panel's inner edge, over the whole edge.
void draw_edge(ImGuiWindow* window, const ImRect& rect, Edge edge, ImU32 colour, float thickness) {
  ImVec2 a, b;
  switch (edge) {
    case Edge::top: a = ImVec2(rect.Min.x, rect.Min.y + 0.5f), b = ImVec2(rect.Max.x, rect.Min.y + 0.5f); break;
    case Edge::bottom: a = ImVec2(rect.Min.x, rect.Max.y - 0.5f), b = ImVec2(rect.Max.x, rect.Max.y - 0.5f); break;
    case Edge::left: a = ImVec2(rect.Min.x + 0.5f, rect.Min.y), b = ImVec2(rect.Min.x + 0.5f, rect.Max.y); break;
    case Edge::right: a = ImVec2(rect.Max.x - 0.5f, rect.Min.y), b = ImVec2(rect.Max.x - 0.5f, rect.Max.y); break;
  }
  window->DrawList->PushClipRect(rect.Min, rect.Max, false);
  window->DrawList->AddLine(a, b, colour, thickness);
  window->DrawList->PopClipRect();
}

}  // namespace

Panels::Panels() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  min_ = viewport->WorkPos;
  max_ = ImVec2(viewport->WorkPos.x + viewport->WorkSize.x, viewport->WorkPos.y + viewport->WorkSize.y);
}

Panels::Panels(ImVec2 min, ImVec2 max) : min_(min), max_(max) {}

void Panels::top(std::string_view id, const std::function<void()>& body) { top_or_bottom(id, true, body); }

void Panels::bottom(std::string_view id, const std::function<void()>& body) { top_or_bottom(id, false, body); }

void Panels::left(std::string_view id, SideSize size, const std::function<void()>& body) {
  side(id, size, true, body);
}

void Panels::right(std::string_view id, SideSize size, const std::function<void()>& body) {
  side(id, size, false, body);
}

void Panels::top_or_bottom(std::string_view id, bool at_top, const std::function<void()>& body) {
  PanelMemory& m = memory_of(id);
  // Sized by the content of the frame before; before any, one line of widgets.
  const float wanted = m.measured ? *m.measured + kBarMargin.y * 2 : frame_height() + kBarMargin.y * 2;
  const float height = std::min(std::max(wanted, kMinBarHeight), std::max(0.0f, max_.y - min_.y));
  if (height <= 0 || max_.x <= min_.x) return;
  const ImRect rect = at_top ? ImRect(min_, ImVec2(max_.x, min_.y + height))
                             : ImRect(ImVec2(min_.x, max_.y - height), max_);
  ImGuiWindow* window = begin_panel(id, rect, kBarMargin, true);
  if (body) body();
  const float content = window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y;
  draw_edge(window, rect, at_top ? Edge::bottom : Edge::top, ImGui::GetColorU32(ImGuiCol_Separator), 1.0f);
  ImGui::End();
  if (!m.measured || std::fabs(*m.measured - content) > 0.5f) {
    m.measured = content;
    state().needs_another_frame = true;
  }
  if (at_top) min_.y += height;
  else max_.y -= height;
}

void Panels::side(std::string_view id, SideSize size, bool at_left, const std::function<void()>& body) {
  ImGuiContext& g = *GImGui;
  PanelMemory& m = memory_of(id);
  const float free_width = std::max(0.0f, max_.x - min_.x);
  const float min_width = std::max(0.0f, size.min_width);
  const ImGuiID grip_id = ImHashStr("##edge", 0, ImHashStr(id.data(), id.size()));
  // A drag of the inner edge, under way since an earlier frame: the edge follows the pointer
  // from where the press began, never below the minimum nor past the free area.
  if (g.ActiveId == grip_id && g.IO.MouseDown[0]) {
    const float travel = g.IO.MousePos.x - g.IO.MouseClickedPos[0].x;
    const float dragged = m.drag_start_width + (at_left ? travel : -travel);
    m.width = std::max(min_width, std::min(dragged, free_width));
  }
  const float kept = m.width.value_or(std::max(size.default_width, min_width));
  // A window narrower than the panel's width: the panel takes what there is.
  const float width = std::min(kept, free_width);
  if (width <= 0 || max_.y <= min_.y) return;
  const ImRect rect = at_left ? ImRect(min_, ImVec2(min_.x + width, max_.y))
                              : ImRect(ImVec2(max_.x - width, min_.y), max_);

  ImGuiWindow* window = begin_panel(id, rect, kBarMargin, true);

  // The grip along the inner edge goes first, so it wins the pointer over what lies under it.
  const ImRect grip = at_left ? ImRect(ImVec2(rect.Max.x - kEdgeGrip, rect.Min.y), rect.Max)
                              : ImRect(rect.Min, ImVec2(rect.Min.x + kEdgeGrip, rect.Max.y));
  ImGui::PushClipRect(rect.Min, rect.Max, false);
  // Made without the window's GetID (which keeps ids alive in ImGui 1.86), so kept alive here.
  ImGui::KeepAliveID(grip_id);
  bool hovered = false, held = false;
  if (ImGui::ItemAdd(grip, grip_id)) {
    ImGui::ButtonBehavior(grip, grip_id, &hovered, &held);
    if (held && g.ActiveIdIsJustActivated) m.drag_start_width = width;
    if (hovered || held) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  }
  ImGui::PopClipRect();
  draw_edge(window, rect, at_left ? Edge::right : Edge::left,
            ImGui::GetColorU32(held ? ImGuiCol_SeparatorActive : hovered ? ImGuiCol_SeparatorHovered : ImGuiCol_Separator),
            hovered || held ? 2.0f : 1.0f);

  if (body) body();
  ImGui::End();
  if (at_left) min_.x += width;
  else max_.x -= width;
}

void Panels::central(std::string_view id, const std::function<void()>& body, bool framed) {
  if (max_.x <= min_.x || max_.y <= min_.y) return;
  const float margin = framed ? kCentralMargin : 0;
  begin_panel(id, ImRect(min_, max_), ImVec2(margin, margin), framed);
  if (body) body();
  ImGui::End();
  min_ = max_;
}

bool needs_another_frame() { return state().needs_another_frame; }

}  // namespace caelumix::gui
