// Buttons, selectable labels, checkboxes and the remove cross.
#include "shell/gui_context.h"
#include "shell/gui_layout.h"
#include "shell/widgets.h"

#include <algorithm>
#include <cmath>

namespace caelumix::gui {

using namespace gui_detail;

namespace {

// Every widget here turns a label into an item and reports a click as its return value. Control
// runs in one order: measure, reserve a rectangle with place(), advance the layout with ItemSize,
// register with ItemAdd, read the mouse through ButtonBehavior, draw, then log_item. The buttons
// share framed_button, which calls back for the face, and both checkboxes share checkbox_item.
// Nothing is kept here between frames: selection and checked state belong to the caller.
constexpr std::string_view kCross = "\xF0\x9F\x97\x99";  // 🗙 U+1F5D9

// Hashes the whole label, hidden part included, on top of the window's ID stack, so equal labels
// under the same stack collide. The end pointer is needed because a string_view need not be
// null-terminated.
ImGuiID id_of(std::string_view label) {
  return GImGui->CurrentWindow->GetID(label.data(), label.data() + label.size());
}

ImU32 button_colour(bool hovered, bool held) {
  // A press dragged off the button is held but not hovered, and gets the plain colour: letting go
  // there does not click.
  return ImGui::GetColorU32(held && hovered ? ImGuiCol_ButtonActive
                            : hovered       ? ImGuiCol_ButtonHovered
                                            : ImGuiCol_Button);
}

// A framed button of `size` whose face `draw` paints; returns whether it was clicked.
template <typename Draw>
bool framed_button(std::string_view label, ImGuiID id, ImVec2 size, float baseline,
                   std::string_view shown, Draw draw) {
  const ImRect bb = place(size);
  // Runs before the clipping test, so a button scrolled out of view still takes its space and
  // later items stay put.
  ImGui::ItemSize(size, baseline);
  // A clipped button is neither drawn nor logged, and cannot be clicked.
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  ImGui::RenderFrame(bb.Min, bb.Max, button_colour(hovered, held), true, GImGui->Style.FrameRounding);
  draw(bb);
  log_item({ItemKind::button, id_text_of(label), id, bb, std::nullopt, shown});
  return pressed;
}

bool text_button(std::string_view label, ImVec2 padding) {
  if (GImGui->CurrentWindow->SkipItems) return false;
  const std::string_view shown = shown_part(label);
  const ImVec2 text_size = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
  // With text 40 by 13 and padding 4 by 3 the button is 48 by 19.
  const ImVec2 size(text_size.x + padding.x * 2, text_size.y + padding.y * 2);
  return framed_button(label, id_of(label), size, padding.y, shown, [&](const ImRect& bb) {
    ImGui::RenderTextClipped(bb.Min + padding, bb.Max - padding, shown.data(),
                             shown.data() + shown.size(), &text_size, ImVec2(0.5f, 0.5f), &bb);
  });
}

}  // namespace

bool button(std::string_view label) { return text_button(label, GImGui->Style.FramePadding); }

bool small_button(std::string_view label) {
  // Without vertical padding the button is as high as its text, and its baseline offset is 0, so
  // it sits in a line of plain text.
  return text_button(label, ImVec2(GImGui->Style.FramePadding.x, 0));
}

// The cross character serves as id and logged text only; the visible cross is drawn as lines. The
// id is therefore the same for each remove button, and several in one window need a different ID
// pushed around each.
bool remove_button(std::string_view hover, bool small) {
  if (GImGui->CurrentWindow->SkipItems) return false;
  const ImGuiStyle& style = GImGui->Style;
  const float glyph = ImGui::GetFontSize();
  const ImVec2 padding(style.FramePadding.x, small ? 0 : style.FramePadding.y);
  const ImVec2 size(glyph + padding.x * 2, glyph + padding.y * 2);
  const bool pressed = framed_button(kCross, id_of(kCross), size, padding.y, kCross, [&](const ImRect& bb) {
    // The glyph's cross: two strokes over the middle of its em square.
    const ImVec2 c(std::floor(bb.GetCenter().x) + 0.5f, std::floor(bb.GetCenter().y) + 0.5f);
    // At font size 20 the strokes reach 5.4 either side of the centre and are 2 thick; below size
    // 10 the thickness stays at 1.
    const float r = glyph * 0.27f;
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    const float thickness = std::max(1.0f, glyph * 0.1f);
    ImDrawList* draw = GImGui->CurrentWindow->DrawList;
    draw->AddLine(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), colour, thickness);
    draw->AddLine(ImVec2(c.x + r, c.y - r), ImVec2(c.x - r, c.y + r), colour, thickness);
  });
  // Must follow framed_button directly, while the button is still the last item; the face adds
  // only draw-list lines, no items.
  hover_text(hover);
  return pressed;
}

bool selectable(std::string_view label, bool selected) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  if (window->SkipItems) return false;
  const ImGuiStyle& style = g.Style;
  const std::vector<LayoutFrame>& layouts = state().layouts;
  // A layout opened in another window does not count: a list in a popup opened from within a line
  // is still a column.
  const bool in_column = layouts.empty() || layouts.back().window != window;
  // In a line it ends where the line does (a window that sizes itself has no such end).
  const bool sizes_itself = (window->Flags & (ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_Popup)) != 0;
  const std::string shown = in_column || sizes_itself
                                ? std::string(shown_part(label))
                                : fit_with_ellipsis(shown_part(label), widest_item() - style.FramePadding.x * 2);
  const ImVec2 text_size = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
  const ImVec2 size(text_size.x + style.FramePadding.x * 2, frame_height());
  ImRect bb = place(size);
  // Takes the unwidened size; bb grows only afterwards, so the full-width fill does not feed back
  // into the column's width.
  ImGui::ItemSize(size, style.FramePadding.y);
  ImVec2 text_padding = style.FramePadding;
  if (in_column) {
    // An entry of a list or a menu spans the width without widening the column, and stands as
    // ImGui's menu items do: its text at the column's start, its fill half the item spacing
    // beyond on either side.
    const float spacing_left = std::floor(style.ItemSpacing.x * 0.5f);
    // With item spacing 9, the fill starts 4 before the column and ends 5 past it; text padding of
    // 4 then brings the text back to the column's start.
    bb.Min.x -= spacing_left;
    bb.Max.x = std::max(bb.Max.x, ImGui::GetContentRegionMaxAbs().x) + style.ItemSpacing.x - spacing_left;
    text_padding.x = spacing_left;
  }
  // Comes from the full label, not the shortened text, so the id survives a change of width.
  const ImGuiID id = id_of(label);
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  if (selected || hovered) {
    const ImGuiCol fill = held && hovered ? ImGuiCol_HeaderActive
                          : hovered       ? ImGuiCol_HeaderHovered
                                          : ImGuiCol_Header;
    ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(fill), false, style.FrameRounding);
  }
  const ImVec2 align(in_column ? 0.0f : 0.5f, 0.5f);
  ImGui::RenderTextClipped(bb.Min + text_padding, bb.Max - text_padding, shown.data(),
                           shown.data() + shown.size(), &text_size, align, &bb);
  if (pressed) {
    ImGui::MarkItemEdited(id);
    // As ImGui's own entries: a click in a popup's list closes it (and the menus it came from).
    if (window->Flags & ImGuiWindowFlags_Popup) ImGui::CloseCurrentPopup();
  }
  // Logs the selection as passed in; a click in this frame shows only once the caller has applied
  // it.
  log_item({ItemKind::selectable, id_text_of(label), id, bb, selected, shown});
  return pressed;
}

namespace {

// The box, and `text` after it when there is one: box and text take clicks as one item.
bool checkbox_item(std::string_view id_label, std::string_view text, bool& checked) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  if (window->SkipItems) return false;
  const ImGuiStyle& style = GImGui->Style;
  const float side = frame_height();
  const ImVec2 text_size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const float text_width = text.empty() ? 0.0f : style.ItemInnerSpacing.x + text_size.x;
  const ImRect bb = place(ImVec2(side + text_width, side));
  ImGui::ItemSize(bb.GetSize(), style.FramePadding.y);
  const ImGuiID id = id_of(id_label);
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  if (pressed) {
    // Flipped before drawing and logging, so both already show the new state in the frame of the
    // click.
    checked = !checked;
    ImGui::MarkItemEdited(id);
  }
  const ImRect box(bb.Min, bb.Min + ImVec2(side, side));
  const ImGuiCol fill = held && hovered ? ImGuiCol_FrameBgActive
                        : hovered       ? ImGuiCol_FrameBgHovered
                                        : ImGuiCol_FrameBg;
  ImGui::RenderFrame(box.Min, box.Max, ImGui::GetColorU32(fill), true, style.FrameRounding);
  if (checked) {
    // A box of side 19 gets a pad of 3 and a mark 13 wide.
    const float pad = std::max(1.0f, std::floor(side / 5));
    ImGui::RenderCheckMark(window->DrawList, box.Min + ImVec2(pad, pad),
                           ImGui::GetColorU32(ImGuiCol_CheckMark), side - pad * 2);
  }
  // The final false prints the text as it is, with any "##" in it visible.
  if (!text.empty())
    ImGui::RenderText(ImVec2(box.Max.x + style.ItemInnerSpacing.x, bb.Min.y + style.FramePadding.y),
                      text.data(), text.data() + text.size(), false);
  log_item({ItemKind::checkbox, id_text_of(id_label), id, bb, checked, text});
  return pressed;
}

}  // namespace

bool checkbox(std::string_view id_label, bool& checked) { return checkbox_item(id_label, {}, checked); }

// The id is separate from the text, so the text may change without the item losing its identity.
bool checkbox(std::string_view id_label, std::string_view text, bool& checked) {
  return checkbox_item(id_label, text, checked);
}

}  // namespace caelumix::gui
