// Drag values and sliders. Drawing never changes a value: only the user's drag or typed value
// is clamped into the range (ImGui's own DragScalar and SliderScalar are not used, as their
// clamping, rounding and printf formats do not behave that way).
#include "shell/gui_context.h"
#include "shell/gui_layout.h"
#include "shell/imgui_input.h"
#include "shell/number_text.h"
#include "shell/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

namespace caelumix::gui {

using namespace gui_detail;

namespace {

// Draws number boxes that are dragged or typed into, and sliders that join a track to such a box.
// The public overloads lead to a template that gathers the limits in NumberRules, hands number_box
// a double copy of the field and writes it back only when an edit is reported; the slider's track
// edits the field directly through ImGui's slider logic. New values from a drag or from typing
// pass through clamp_to and then as_stored, so that comparing them with the old value tells
// whether the field would change. The id and starting value of the box pressed last are kept in
// the shared ContextState, one pair for all boxes.
constexpr double kLargestU32 = 4294967295.0;
constexpr float kTrackWidth = 80;
constexpr float kMinBoxWidth = 40;

// What a number box holds its value to and how it shows it.
struct NumberRules {
  // An infinite end leaves its side open: clamp_to does not cut there and box_width does not
  // measure it.
  double min;
  double max;
  double speed;
  bool whole;
  std::string_view prefix;
  std::string_view suffix;
  // Touches the display alone; the value keeps its digits.
  std::optional<int> shown_decimals;
  std::optional<int> drag_decimals;  // what a drag rounds to
};

double clamp_to(double value, double min, double max) {
  // A plain `value < min` is false for NaN and would let it through. If min lies above max, the
  // result is max.
  if (!(value >= min)) value = min;  // NaN too
  if (value > max) value = max;
  return value;
}

// The value as the field stores it: a float, or a whole number within 32 bits.
double as_stored(double value, bool whole) {
  // Clamping keeps the later cast to 32 bits defined: -3 gives 0, 2.5 gives 3 and 5e9 gives
  // 4294967295.
  if (whole) return std::round(clamp_to(value, 0, kLargestU32));
  // Goes through float and back because 0.1 as a double differs from 0.1f: unrounded, the same
  // input would count as a change again and again.
  return static_cast<double>(static_cast<float>(value));
}

double round_to(double value, std::optional<int> decimals) {
  if (!decimals) return value;
  // For two decimals the scale is 100: 1.237 becomes 123.7, then 124, then 1.24.
  const double scale = std::pow(10.0, *decimals);
  return std::round(value * scale) / scale;
}

std::string shown_text(double value, const NumberRules& rules) {
  std::string text(rules.prefix);
  text += number_text(value, rules.whole, rules.shown_decimals);
  text += rules.suffix;
  return text;
}

float text_width(const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; }

float box_width(double value, const NumberRules& rules) {
  // The padding comes off the minimum because the return adds it back: with padding 4 the text
  // gets at least 32 and the box at least 40.
  float width = std::max(kMinBoxWidth - GImGui->Style.FramePadding.x * 2, text_width(shown_text(value, rules)));
  // Room for the range's ends, so the box keeps its width while the value changes.
  for (double end : {rules.min, rules.max})
    if (std::isfinite(end)) width = std::max(width, text_width(shown_text(end, rules)));
  return width + GImGui->Style.FramePadding.x * 2;
}

// The value typed into the box; `value` keeps its value when the text does not read.
bool apply_typed(const char* typed, ImGuiID id, double& value, const NumberRules& rules) {
  const ContextState& s = state();
  // Escape puts the first text back: that means the value as it was, even out of range.
  if (s.number_id == id && text_in_edit_is_initial(id, typed)) {
    if (value == s.number_start) return false;
    value = s.number_start;
    return true;
  }
  const std::optional<double> read = parse_number_text(typed, rules.prefix, rules.suffix);
  if (!read) return false;
  const double next = as_stored(clamp_to(*read, rules.min, rules.max), rules.whole);
  if (next == value) return false;
  value = next;
  return true;
}

// The box over `bb`: sideways drags change the value by rules.speed a point of travel from
// where the press began; a click (a press let go without a drag), a double-click, Ctrl+click
// or Tab turns it into a text field.
// `id_source` is hidden ("##..."): the text field of ImGui that typing uses takes its id from
// it and would otherwise show it as a label.
bool number_box(std::string_view label, const std::string& id_source, const ImRect& bb,
                double& value, const NumberRules& rules) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  const ImGuiStyle& style = g.Style;
  const ImGuiID id = window->GetID(id_source.c_str());
  ImGui::ItemSize(bb, style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, id, &bb, ImGuiItemFlags_Inputable)) return false;
  ContextState& s = state();
  const bool hovered = ImGui::ItemHoverable(bb, id);
  bool typing = ImGui::TempInputIsActive(id);
  const bool disabled = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  if (!typing && !disabled) {
    const bool tabbed = (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0;
    const bool clicked = hovered && g.IO.MouseClicked[0];
    const bool double_clicked = hovered && g.IO.MouseDoubleClicked[0];
    if (tabbed || clicked || double_clicked) {
      ImGui::SetActiveID(id, window);
      ImGui::SetFocusID(id, window);
      ImGui::FocusWindow(window);
      s.number_id = id;
      s.number_start = value;
      typing = tabbed || double_clicked || (clicked && g.IO.KeyCtrl);
    }
    // A press let go without a drag is a click: it opens the text entry, as ImGui's own drag
    // does with ConfigDragClickToInputText (the text field starts from the nav request).
    if (!typing && g.ActiveId == id && s.number_id == id && hovered && g.IO.MouseReleased[0] &&
        !ImGui::IsMouseDragPastThreshold(0, g.IO.MouseDragThreshold * 0.5f)) {
      g.NavActivateId = g.NavActivateInputId = id;
      g.NavActivateFlags = ImGuiActivateFlags_PreferInput;
      typing = true;
    }
  }

  bool changed = false;
  if (typing) {
    char buffer[96];
    const std::string editable = number_text(value, rules.whole, std::nullopt);
    std::snprintf(buffer, sizeof buffer, "%s", editable.c_str());
    const ImGuiInputTextFlags flags =
        ImGuiInputTextFlags_AutoSelectAll | static_cast<int>(ImGuiInputTextFlags_NoMarkEdited) |
        (rules.whole ? ImGuiInputTextFlags_CharsDecimal : ImGuiInputTextFlags_CharsScientific);
    if (ImGui::TempInputText(bb, id, id_source.c_str(), buffer, sizeof buffer, flags))
      changed = apply_typed(buffer, id, value, rules);
  } else {
    if (g.ActiveId == id && s.number_id == id) {
      if (!g.IO.MouseDown[0]) {
        ImGui::ClearActiveID();
      } else if (ImGui::IsMouseDragPastThreshold(0, g.IO.MouseDragThreshold * 0.5f)) {
        const double travel = g.IO.MousePos.x - g.IO.MouseClickedPos[0].x;
        const double dragged = round_to(s.number_start + travel * rules.speed, rules.drag_decimals);
        const double next = as_stored(clamp_to(dragged, rules.min, rules.max), rules.whole);
        if (next != value && !(std::isnan(next) && std::isnan(value))) {
          value = next;
          changed = true;
        }
      }
    }
    if (hovered || g.ActiveId == id) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    const ImGuiCol fill = g.ActiveId == id ? ImGuiCol_FrameBgActive
                          : hovered        ? ImGuiCol_FrameBgHovered
                                           : ImGuiCol_FrameBg;
    ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(fill), true, style.FrameRounding);
  }
  if (changed) ImGui::MarkItemEdited(id);
  const std::string shown = shown_text(value, rules);
  if (!typing)
    ImGui::RenderTextClipped(bb.Min, bb.Max, shown.c_str(), nullptr, nullptr, ImVec2(0.5f, 0.5f));
  log_item({ItemKind::drag, id_text_of(label), id, bb, std::nullopt, shown});
  return changed;
}

template <typename T>
bool drag_impl(std::string_view label, T& value, const DragOptions& options) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  if (window->SkipItems) return false;
  constexpr bool whole = std::is_integral_v<T>;
  const NumberRules rules{options.min, options.max, options.speed, whole, options.prefix,
                        options.suffix, options.decimals, whole ? std::optional<int>(0) : options.decimals};
  // A double holds each float and each 32-bit whole number exactly, so the copy loses nothing.
  double working = static_cast<double>(value);
  const ImRect bb = place(ImVec2(box_width(working, rules), frame_height()));
  // The added marks are part of the id: "width" and "##width" name the same box within one id
  // scope.
  const std::string id_source = label.starts_with("##") ? std::string(label) : "##" + std::string(label);
  if (!number_box(label, id_source, bb, working, rules)) return false;
  value = static_cast<T>(working);
  return true;
}

// Decimals that a point of the track is worth, for rounding what the slider gives.
int slider_decimals(double min, double max, bool logarithmic) {
  // A range of 0 to 1 gives a step of 0.0125 and so 2 decimals; 0 to 800 gives a step of 10, where
  // the clamp holds the result at 0.
  double step = (max - min) / kTrackWidth;
  // A logarithmic track is finest at its low end, so the step is taken there: 1 to 1000 gives
  // about 0.086 and 2 decimals, where the linear step of 12.5 would give none.
  if (logarithmic && min > 0) step = min * std::log(max / min) / kTrackWidth;
  // An empty, reversed or infinite range yields no usable step; the negated test catches NaN as
  // well.
  if (!(step > 0) || !std::isfinite(step)) return 3;
  return std::clamp(static_cast<int>(std::ceil(-std::log10(step))), 0, 6);
}

void draw_track(const ImRect& track, const ImRect& grab, bool active, bool hovered) {
  ImDrawList* draw = GImGui->CurrentWindow->DrawList;
  const float centre_y = std::floor(track.GetCenter().y) + 0.5f;
  // A height of 19 gives floor(6.84) = 6. The rail stops one radius short of each side, so the
  // knob stays within the track.
  const float radius = std::floor(track.GetHeight() * 0.36f);
  const float left = track.Min.x + radius;
  const float right = track.Max.x - radius;
  const float rail = 2;
  // std::clamp needs left <= right, which holds while the radius is at most 40, half the track's
  // width.
  const float grab_x = std::clamp(grab.GetCenter().x, left, right);
  draw->AddRectFilled(ImVec2(left, centre_y - rail), ImVec2(right, centre_y + rail),
                      ImGui::GetColorU32(hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg), rail);
  draw->AddRectFilled(ImVec2(left, centre_y - rail), ImVec2(grab_x, centre_y + rail),
                      ImGui::GetColorU32(ImGuiCol_SliderGrab, 0.55f), rail);
  draw->AddCircleFilled(ImVec2(grab_x, centre_y), radius,
                        ImGui::GetColorU32(active ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab));
}

template <typename T>
bool slider_impl(std::string_view label, T& value, T min, T max, const SliderOptions& options) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = g.CurrentWindow;
  if (window->SkipItems) return false;
  const ImGuiStyle& style = g.Style;
  constexpr bool whole = std::is_integral_v<T>;
  const int decimals = whole ? 0 : slider_decimals(min, max, options.logarithmic);
  const double range = static_cast<double>(max) - static_cast<double>(min);
  double speed = range / kTrackWidth;
  if (options.logarithmic && min > 0)
    speed = std::max<double>(std::fabs(static_cast<double>(value)), min) *
            std::log(static_cast<double>(max) / min) / kTrackWidth;
  const NumberRules rules{static_cast<double>(min), static_cast<double>(max), speed, whole, {},
                        options.suffix, std::nullopt, decimals};
  const float height = frame_height();
  const float box = box_width(static_cast<double>(value), rules);
  const ImVec2 text_size = ImGui::CalcTextSize(options.text.data(), options.text.data() + options.text.size());
  float width = kTrackWidth + style.ItemInnerSpacing.x + box;
  if (!options.text.empty()) width += style.ItemInnerSpacing.x + text_size.x;
  const ImRect all = place(ImVec2(width, height));

  ImGui::BeginGroup();
  ImGui::PushID(label.data(), label.data() + label.size());
  bool changed = false;
  const ImRect track(all.Min, ImVec2(all.Min.x + kTrackWidth, all.Max.y));
  const ImGuiID track_id = window->GetID("##track");
  ImGui::ItemSize(track, style.FramePadding.y);
  if (ImGui::ItemAdd(track, track_id)) {
    const bool hovered = ImGui::ItemHoverable(track, track_id);
    if (hovered && g.IO.MouseClicked[0]) {
      ImGui::SetActiveID(track_id, window);
      ImGui::SetFocusID(track_id, window);
      ImGui::FocusWindow(window);
      keep_sideways_arrows_for_active_item();
    }
    char format[16];
    if constexpr (whole) std::snprintf(format, sizeof format, "%%u");
    else std::snprintf(format, sizeof format, "%%.%df", decimals);
    constexpr ImGuiDataType type = whole ? ImGuiDataType_U32 : ImGuiDataType_Float;
    const ImGuiSliderFlags flags = options.logarithmic ? ImGuiSliderFlags_Logarithmic : 0;
    ImRect grab;
    // Only moves the value while the user holds the track (ImGui's own slider logic).
    if (ImGui::SliderBehavior(track, track_id, type, &value, &min, &max, format, flags, &grab)) {
      ImGui::MarkItemEdited(track_id);
      changed = true;
    }
    draw_track(track, grab, g.ActiveId == track_id, hovered);
    log_item({ItemKind::slider, id_text_of(label), track_id, track, std::nullopt,
              shown_text(static_cast<double>(value), rules)});
  }
  const ImRect box_rect(ImVec2(track.Max.x + style.ItemInnerSpacing.x, all.Min.y),
                        ImVec2(track.Max.x + style.ItemInnerSpacing.x + box, all.Max.y));
  window->DC.CursorPos = box_rect.Min;
  double working = static_cast<double>(value);
  if (number_box(label, "##value", box_rect, working, rules)) {
    value = static_cast<T>(working);
    changed = true;
  }
  if (!options.text.empty()) {
    const ImVec2 pos(box_rect.Max.x + style.ItemInnerSpacing.x,
                     std::floor(all.Min.y + (height - text_size.y) * 0.5f));
    window->DC.CursorPos = pos;
    const ImRect text_rect(pos, pos + text_size);
    ImGui::ItemSize(text_size, 0);
    if (ImGui::ItemAdd(text_rect, 0))
      window->DrawList->AddText(pos, ImGui::GetColorU32(ImGuiCol_Text), options.text.data(),
                                options.text.data() + options.text.size());
  }
  ImGui::PopID();
  ImGui::EndGroup();
  return changed;
}

}  // namespace

// as_stored knows just the two field types of these overloads, float and 32-bit unsigned; another
// type needs its own rule there and its own format and data type in slider_impl.
bool drag_value(std::string_view id, float& value, const DragOptions& options) {
  return drag_impl(id, value, options);
}

bool drag_value(std::string_view id, std::uint32_t& value, const DragOptions& options) {
  return drag_impl(id, value, options);
}

bool slider(std::string_view id, float& value, float min, float max, const SliderOptions& options) {
  return slider_impl(id, value, min, max, options);
}

bool slider(std::string_view id, std::uint32_t& value, std::uint32_t min, std::uint32_t max,
            const SliderOptions& options) {
  return slider_impl(id, value, min, max, options);
}

}  // namespace caelumix::gui
