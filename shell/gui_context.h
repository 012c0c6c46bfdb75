#pragma once
// Inside the GUI toolkit: what it keeps per ImGui context. Tests create and destroy contexts,
// so nothing lives in globals: the state hangs on the context through a context hook and goes
// with it at ImGui::DestroyContext.

#include "shell/gui_style.h"
#include "shell/imgui_input.h"
#include "shell/item_log.h"

// ImVec2 arithmetic, which imgui_internal.h declares on request.
#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace caelumix::gui_detail {

enum class Flow { row, wrap, right_to_left, grid, menu_bar };

// A label that a WrapRow holds back until the item after it is placed, so that the two go on
// to a new line together. Drawn later, it keeps what it was drawn with.
struct HeldLabel {
  std::string text;
  ImFont* font = nullptr;
  float font_size = 0;
  ImU32 colour = 0;
  ImVec2 size{0, 0};
  std::string scope;  // the item log's scope where it was drawn
  bool enabled = true;
};

// One open layout of shell/widgets.h. Items drawn in its window go where it says; items of
// other windows (a popup opened from inside it) ignore it.
struct LayoutFrame {
  Flow flow = Flow::row;
  ImGuiWindow* window = nullptr;
  ImVec2 origin{0, 0};
  float right = 0;        // the region's right edge
  float line_top = 0;     // top of the current line
  float line_height = 0;  // at least a frame's height
  int line_items = 0;
  float next_right = 0;   // right_to_left: where the next item's right edge goes
  std::optional<HeldLabel> held_label;  // wrap
  bool held_separator = false;          // wrap
  ImGuiLayoutType saved_layout_type = ImGuiLayoutType_Vertical;
  bool own_group = false;  // right_to_left outside a row: a line of its own
  // grid
  ImGuiID grid_id = 0;
  int columns = 0;
  int column = 0;
  float column_spacing = 0;
  float row_spacing = 0;
  float row_height = 0;
  int nested_column = -1;         // the cell a nested layout took
  std::vector<float> widths;      // measured in the frame before
  std::vector<float> new_widths;  // measured in this one
};

struct ScopePart {
  ImGuiWindow* window;
  std::string text;
};

struct PanelMemory {
  std::optional<float> width;     // a side panel's width once known
  std::optional<float> measured;  // a top or bottom panel's content height, last frame
  float drag_start_width = 0;
};

struct ContextState {
  GuiFonts fonts;
  ItemLog* log = nullptr;
  std::vector<LayoutFrame> layouts;
  std::vector<ScopePart> scopes;
  // The number box being dragged or typed into, and its value when that began.
  ImGuiID number_id = 0;
  double number_start = 0;
  // The code editor's caret as last seen, to scroll it into view when it moves.
  ImGuiID caret_owner = 0;
  CaretPlace caret_seen;
  std::unordered_map<ImGuiID, std::vector<float>> grid_widths;
  std::unordered_map<ImGuiID, PanelMemory> panels;
  std::unordered_map<ImGuiID, float> scroll_content_heights;
  bool needs_another_frame = false;
};

// The current context's state, made on first use.
ContextState& state();

// The window-relative scope text of items drawn now: the window's name and the open IdScopes.
std::string current_scope();

// The id text of a label: the part after "##" when it has one, else the whole label.
std::string_view id_text_of(std::string_view label);
// What a label shows: the part before "##".
std::string_view shown_part(std::string_view label);
// `text` as it fits in `width` points in the current font: whole when it fits, else its longest
// start of whole characters that fits with "…" after it, no blank or comma left before the "…".
std::string fit_with_ellipsis(std::string_view text, float width);

// Appends an item to the installed log, if any.
struct ItemRecord {
  ItemKind kind;
  std::string_view id_text;
  ImGuiID id;
  ImRect rect;
  std::optional<bool> selected;
  std::string_view text;
  std::string_view detail = {};
  std::optional<bool> enabled = {};  // when not the current disabled state
  std::optional<std::string_view> scope = {};  // when not the current scope
};
void log_item(const ItemRecord& record);

// The height of a framed widget in the current font: text plus the frame's padding.
float frame_height();

}  // namespace caelumix::gui_detail
