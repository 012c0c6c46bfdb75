// Texts in the editor's styles, hover texts and the progress bar.
#include "shell/gui_context.h"
#include "shell/gui_layout.h"
#include "shell/widgets.h"

#include <algorithm>
#include <string>

namespace caelumix::gui {

using namespace gui_detail;

// A font missing from the state falls back to the one ImGui has current, so callers can push the
// result without a null check.
ImFont* font(Font font) {
  const GuiFonts& fonts = state().fonts;
  ImFont* chosen = nullptr;
  switch (font) {
    case Font::body: chosen = fonts.body; break;
    case Font::heading: chosen = fonts.heading; break;
    case Font::small: chosen = fonts.small; break;
    case Font::caption: chosen = fonts.caption; break;
    case Font::monospace: chosen = fonts.monospace; break;
  }
  return chosen ? chosen : ImGui::GetFont();
}

namespace {

// Texts in a column wrap at its width; in a line they keep to one line unless asked. A window
// that sizes itself to its content (a menu, a tooltip) has no width to wrap at.
bool wraps(const TextStyle& style) {
  if (style.wrap) return true;
  ImGuiWindow* window = GImGui->CurrentWindow;
  const std::vector<LayoutFrame>& layouts = state().layouts;
  // Only a layout of this same window counts: a child window opened inside a row is a column again
  // until it starts a layout of its own.
  const bool in_line = !layouts.empty() && layouts.back().window == window;
  const bool sizes_itself = (window->Flags & (ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_Popup |
                                              ImGuiWindowFlags_Tooltip)) != 0;
  return !in_line && !sizes_itself;
}

}  // namespace

void text(std::string_view text, TextStyle style) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  if (window->SkipItems) return;
  const char* begin = text.data();
  const char* end = begin + text.size();
  ImGui::PushFont(font(style.font));
  // Measured with the style's font already pushed. CalcTextSize takes a negative width as no
  // wrapping, while AddText below takes 0 for that, hence the std::max there.
  const float wrap_width = wraps(style) ? available_width() : -1.0f;
  const ImVec2 size = ImGui::CalcTextSize(begin, end, false, wrap_width);
  const ImVec4 colour = style.tone == Tone::error  ? gui_colours().error
                        : style.tone == Tone::weak ? GImGui->Style.Colors[ImGuiCol_TextDisabled]
                                                   : GImGui->Style.Colors[ImGuiCol_Text];
  // Text asked to wrap is never offered to hold_label. A held label is drawn after this font is
  // popped, so it takes its own copy of the string, and the font, colour, scope and enabled state
  // as they are now.
  const bool held = !style.wrap &&
                    hold_label({std::string(text), ImGui::GetFont(), ImGui::GetFontSize(), ImGui::GetColorU32(colour),
                                size, current_scope(), (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0});
  if (!held) {
    const ImRect bb = place(size);
    ImGui::ItemSize(size, 0);
    // False when the text is clipped away: ItemSize has still taken its room in the layout, but it
    // is neither drawn nor logged.
    if (ImGui::ItemAdd(bb, 0)) {
      window->DrawList->AddText(nullptr, 0, bb.Min, ImGui::GetColorU32(colour), begin, end,
                                std::max(wrap_width, 0.0f));
      log_item({ItemKind::text, text, 0, bb, std::nullopt, text});
    }
  }
  ImGui::PopFont();
}

void label(std::string_view s) { text(s); }
void weak_label(std::string_view s) { text(s, {.tone = Tone::weak}); }
void small_weak_label(std::string_view s) { text(s, {.font = Font::small, .tone = Tone::weak}); }
void heading(std::string_view s) { text(s, {.font = Font::heading}); }
void error_label(std::string_view s) { text(s, {.tone = Tone::error, .wrap = true}); }

void hover_text(std::string_view text) {
  draw_held();  // the label it is for
  ImGuiContext& g = *GImGui;
  if (ItemLog* log = state().log; log && !log->items().empty()) {
    // Only onto the item just drawn (or a part of it, for the widgets made of several).
    const LoggedItem& last = log->items().back();
    const ImRect& item = g.LastItemData.Rect;
    // Noted whether or not the pointer is over the item, as the hover test comes after. The
    // rectangle check keeps the text off an earlier entry when the item just drawn logged none,
    // for instance because it was clipped.
    if (item.Contains(ImRect(last.min, last.max))) log->set_last_hover(text);
  }
  if (!ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

void progress_bar(float fraction, float width) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  if (window->SkipItems) return;
  const ImRect bb = place(ImVec2(width, frame_height()));
  // A negative or NaN fraction fails the comparison and draws as 0, and 1.5 draws as a full bar.
  // The log's number is made from the unclamped fraction.
  ImGui::ProgressBar(fraction > 0 ? std::min(fraction, 1.0f) : 0.0f, bb.GetSize(), "");
  log_item({ItemKind::progress, "progress", 0, bb, std::nullopt, "",
            number_text(fraction, false, std::nullopt)});
}

}  // namespace caelumix::gui
