/*
 * Keeps the stack of open layouts and turns a widget's size into a rectangle. The layout classes
 * push a frame in their constructors and pop it in their destructors; place() follows the
 * innermost frame while its window is the current one. A layout with a group of its own calls
 * place_nested() before its push and nested_done() after its pop, since both act on the parent.
 * Rows rely on ImGui's horizontal layout type, under which ItemSize leaves the cursor right of the
 * item; grids compute x from column widths carried over between frames.
 */
#include "shell/gui_layout.h"

#include "shell/gui_context.h"
#include "shell/widgets.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace caelumix::gui_detail {
namespace {

// The innermost layout, when it belongs to the window being drawn.
LayoutFrame* current_frame() {
  std::vector<LayoutFrame>& layouts = state().layouts;
  if (layouts.empty() || layouts.back().window != GImGui->CurrentWindow) return nullptr;
  return &layouts.back();
}

bool is_line(Flow flow) { return flow == Flow::row || flow == Flow::wrap || flow == Flow::menu_bar; }

// Taking the wider of last frame's width and this frame's so far keeps a cell clear of a neighbour
// that has just grown: with origin 10, spacing 8 and a first column of 40 before and 50 now,
// column 1 starts at 68.
float cell_x(const LayoutFrame& f, int column) {
  float x = f.origin.x;
  for (int k = 0; k < column; ++k) x += std::max(f.widths[k], f.new_widths[k]) + f.column_spacing;
  return x;
}

// The cursor's x is left to the callers. With line_items at 0 the width checks in place() cannot
// wrap again, so an item wider than the region still gets a line.
void next_wrap_line(LayoutFrame& f) {
  f.line_top += f.line_height + GImGui->Style.ItemSpacing.y;
  f.line_height = frame_height();
  f.line_items = 0;
}

// Does nothing at column 0, so ending a row twice adds no empty one.
void next_grid_row(LayoutFrame& f) {
  if (f.column == 0) return;
  f.line_top += f.row_height + f.row_spacing;
  f.row_height = frame_height();
  f.column = 0;
}

// Moves ImGui's cursor to `pos` for an item that we placed ourselves, without the text
// baseline offset that ImGui carries along a line (our placement already centres the item).
void set_cursor(ImGuiWindow* window, ImVec2 pos) {
  window->DC.CursorPos = pos;
  window->DC.CursorMaxPos = ImMax(window->DC.CursorMaxPos, pos);
  window->DC.CurrLineSize.y = 0;
  window->DC.CurrLineTextBaseOffset = 0;
}

// place_nested() comes before BeginGroup so that the group starts where the parent puts it, and
// begin_frame() before the new layout type, since it saves the old one.
void begin_line(Flow flow) {
  place_nested();
  ImGui::BeginGroup();
  LayoutFrame f = begin_frame(flow);
  f.window->DC.LayoutType = ImGuiLayoutType_Horizontal;
  state().layouts.push_back(std::move(f));
}

}  // namespace

LayoutFrame begin_frame(Flow flow) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  LayoutFrame f;
  f.flow = flow;
  f.window = window;
  f.origin = window->DC.CursorPos;
  f.right = ImGui::GetContentRegionMaxAbs().x;
  f.line_top = f.origin.y;
  f.line_height = frame_height();
  f.next_right = f.right;
  f.saved_layout_type = window->DC.LayoutType;
  return f;
}

LayoutFrame pop_frame() {
  std::vector<LayoutFrame>& layouts = state().layouts;
  IM_ASSERT(!layouts.empty() && layouts.back().window == GImGui->CurrentWindow);
  LayoutFrame f = std::move(layouts.back());
  layouts.pop_back();
  f.window->DC.LayoutType = f.saved_layout_type;
  return f;
}

namespace {

// Ends a group that holds a line layout: at least as high as its lines.
void end_line_group(const LayoutFrame& f, float height) {
  // An item of no width stretches the group to the layout's full height. The frame is popped by
  // now, so nested_done() reports to the parent.
  ImGuiWindow* window = f.window;
  window->DC.CursorPos = f.origin;
  ImGui::ItemSize(ImVec2(0, height));
  ImGui::EndGroup();
  nested_done(GImGui->LastItemData.Rect);
}

}  // namespace

ImRect place(ImVec2 size, bool fill_width) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  const ImGuiStyle& style = GImGui->Style;
  LayoutFrame* f = current_frame();
  if (!f) {
    const ImVec2 pos = window->DC.CursorPos;
    if (fill_width) size.x = std::max(1.0f, ImGui::GetContentRegionMaxAbs().x - pos.x);
    return ImRect(pos, pos + size);
  }
  if (f->flow == Flow::wrap && (f->held_label || f->held_separator)) {
    // What is held back goes first, on the line where it fits with this item.
    float before = f->held_label ? f->held_label->size.x + style.ItemSpacing.x : 0;
    if (f->held_separator) before += kSeparatorWidth + style.ItemSpacing.x;
    // At x 200 with right edge 340, a held label of 40, spacing 8 and an item of 100 need 200 + 48
    // + 100 = 348, so label and item start a new line together.
    if (f->line_items > 0 && window->DC.CursorPos.x + before + size.x > f->right) {
      next_wrap_line(*f);
      window->DC.CursorPos.x = f->origin.x;
    }
    draw_held();
  }
  ImVec2 pos(window->DC.CursorPos.x, 0);
  float* line_height = &f->line_height;
  switch (f->flow) {
    case Flow::row:
    case Flow::menu_bar:
      break;
    case Flow::wrap:
      // For a filling item size.x is still the width asked for; it wraps if that does not fit and
      // is widened further down.
      if (f->line_items > 0 && pos.x + size.x > f->right) {
        next_wrap_line(*f);
        pos.x = f->origin.x;
      }
      break;
    // The x depends on the width here, so filling comes first. With next_right 500 and spacing 8,
    // an 80 wide item starts at 420 and the next one ends at 412.
    case Flow::right_to_left:
      if (fill_width) size.x = std::max(1.0f, f->next_right - f->origin.x);
      pos.x = f->next_right - size.x;
      f->next_right = pos.x - style.ItemSpacing.x;
      break;
    case Flow::grid:
      if (f->column >= f->columns) next_grid_row(*f);
      pos.x = cell_x(*f, f->column);
      line_height = &f->row_height;
      break;
  }
  if (fill_width && f->flow != Flow::right_to_left) size.x = std::max(1.0f, f->right - pos.x);
  if (f->flow == Flow::grid) {
    f->new_widths[f->column] = std::max(f->new_widths[f->column], size.x);
    ++f->column;
  }
  // An item 14 high in a line of 20 sits 3 lower. A taller item makes the line grow, but items
  // already placed stay where they are.
  const float centred_in = std::max(*line_height, size.y);
  *line_height = centred_in;
  pos.x = std::floor(pos.x);
  pos.y = std::floor(f->line_top + (centred_in - size.y) * 0.5f);
  ++f->line_items;
  set_cursor(window, pos);
  return ImRect(pos, pos + size);
}

float available_width() {
  ImGuiWindow* window = GImGui->CurrentWindow;
  const LayoutFrame* f = current_frame();
  if (!f) return std::max(1.0f, ImGui::GetContentRegionMaxAbs().x - window->DC.CursorPos.x);
  switch (f->flow) {
    case Flow::right_to_left:
      return std::max(1.0f, f->next_right - f->origin.x);
    case Flow::grid:
      // When the row is full the next item opens a new one, so the answer is for column 0.
      return std::max(1.0f, f->right - cell_x(*f, f->column < f->columns ? f->column : 0));
    default:
      return std::max(1.0f, f->right - window->DC.CursorPos.x);
  }
}

bool hold_label(HeldLabel label) {
  LayoutFrame* f = current_frame();
  if (!f || f->flow != Flow::wrap) return false;
  if (f->held_label) draw_held();  // a separator held stays, to go with this label
  f->held_label = std::move(label);
  return true;
}

bool hold_separator() {
  LayoutFrame* f = current_frame();
  if (!f || f->flow != Flow::wrap) return false;
  // Drawing first keeps the order: when both are held, the separator came before the label.
  draw_held();
  f->held_separator = true;
  return true;
}

void draw_held() {
  LayoutFrame* f = current_frame();
  if (!f) return;
  // The frame is emptied before anything is drawn, because place() calls back here while something
  // is held. A moved-from optional stays engaged, hence the reset.
  const std::optional<HeldLabel> label = std::move(f->held_label);
  f->held_label.reset();
  // At a line's start the line break already separates.
  if (std::exchange(f->held_separator, false) && f->line_items > 0) draw_upright_separator();
  if (!label) return;
  const ImRect bb = place(label->size);
  ImGui::ItemSize(label->size, 0);
  // A label clipped out of view keeps its space but is neither drawn nor logged.
  if (!ImGui::ItemAdd(bb, 0)) return;
  const char* begin = label->text.data();
  f->window->DrawList->AddText(label->font, label->font_size, bb.Min, label->colour, begin, begin + label->text.size());
  log_item({ItemKind::text, label->text, 0, bb, std::nullopt, label->text, {}, label->enabled, label->scope});
}

float widest_item() {
  const LayoutFrame* f = current_frame();
  if (f && f->flow == Flow::wrap) return std::max(1.0f, f->right - f->origin.x);
  return available_width();
}

void place_nested() {
  draw_held();
  ImGuiWindow* window = GImGui->CurrentWindow;
  LayoutFrame* f = current_frame();
  if (!f) return;
  if (f->flow == Flow::grid) {
    if (f->column >= f->columns) next_grid_row(*f);
    // The column moves on now; the size is known only at the end, when nested_done() finds the
    // cell through nested_column.
    f->nested_column = f->column++;
    set_cursor(window, ImVec2(std::floor(cell_x(*f, f->nested_column)), f->line_top));
  } else if (is_line(f->flow)) {
    set_cursor(window, ImVec2(window->DC.CursorPos.x, f->line_top));
  }
}

void nested_done(const ImRect& rect) {
  LayoutFrame* f = current_frame();
  if (!f) return;
  if (f->flow == Flow::grid && f->nested_column >= 0) {
    float& width = f->new_widths[f->nested_column];
    width = std::max(width, rect.GetWidth());
    f->row_height = std::max(f->row_height, rect.GetHeight());
    f->nested_column = -1;
  } else if (is_line(f->flow)) {
    f->line_height = std::max(f->line_height, rect.GetHeight());
    ++f->line_items;
  }
}

}  // namespace caelumix::gui_detail

namespace caelumix::gui {

using namespace gui_detail;

Row::Row() { begin_line(Flow::row); }

Row::~Row() {
  const LayoutFrame f = pop_frame();
  end_line_group(f, f.line_height);
}

WrapRow::WrapRow() { begin_line(Flow::wrap); }

WrapRow::~WrapRow() {
  if (LayoutFrame* f = current_frame()) f->held_separator = false;  // nothing after it to separate
  draw_held();
  const LayoutFrame f = pop_frame();
  // From an origin at 100, two lines of 20 with spacing 4 leave line_top at 124, so the height is
  // 124 + 20 - 100 = 44.
  end_line_group(f, f.line_top + f.line_height - f.origin.y);
}

RightToLeft::RightToLeft() {
  draw_held();
  const LayoutFrame* parent = current_frame();
  const bool in_line = parent && is_line(parent->flow);
  const float parent_top = in_line ? parent->line_top : 0;
  const float parent_height = in_line ? parent->line_height : 0;
  const float parent_right = in_line ? parent->right : 0;
  if (!in_line) {
    place_nested();
    ImGui::BeginGroup();
  }
  LayoutFrame f = begin_frame(Flow::right_to_left);
  f.own_group = !in_line;
  // Inside a line there is no group: the frame takes over the parent's line, so its items are
  // centred in the same height.
  if (in_line) {
    f.origin.y = f.line_top = parent_top;
    f.line_height = parent_height;
    f.right = f.next_right = parent_right;
  }
  state().layouts.push_back(std::move(f));
}

RightToLeft::~RightToLeft() {
  const LayoutFrame f = pop_frame();
  if (f.own_group) {
    end_line_group(f, f.line_height);
    return;
  }
  // Inside a line: what comes after it goes on from where it began, up to its leftmost item,
  // and a taller item makes the line taller.
  if (LayoutFrame* parent = current_frame()) {
    parent->line_height = std::max(parent->line_height, f.line_height);
    // From a right edge of 500, items of 80 and 60 with spacing 8 leave 344 as the parent's new
    // limit.
    parent->right = f.next_right;
  }
  f.window->DC.CursorPos.x = f.origin.x;
}

Grid::Grid(std::string_view id, int columns, float column_spacing, float row_spacing) {
  ImGuiWindow* window = GImGui->CurrentWindow;
  const ImGuiID grid_id = window->GetID(id.data(), id.data() + id.size());
  place_nested();
  ImGui::BeginGroup();
  ImGui::PushOverrideID(grid_id);
  state().scopes.push_back({window, std::string(id)});
  LayoutFrame f = begin_frame(Flow::grid);
  f.grid_id = grid_id;
  f.columns = std::max(columns, 1);
  f.column_spacing = column_spacing;
  f.row_spacing = row_spacing;
  f.row_height = frame_height();
  f.widths = state().grid_widths[grid_id];
  // New columns start at 0, as in a grid's first frame or after its column count grew.
  f.widths.resize(f.columns, 0.0f);
  f.new_widths.assign(f.columns, 0.0f);
  window->DC.LayoutType = ImGuiLayoutType_Vertical;
  state().layouts.push_back(std::move(f));
}

void Grid::end_row() {
  if (LayoutFrame* f = current_frame(); f && f->flow == Flow::grid) next_grid_row(*f);
}

Grid::~Grid() {
  LayoutFrame f = pop_frame();
  ContextState& s = state();
  std::vector<float>& kept = s.grid_widths[f.grid_id];
  // This frame's cells were placed with the old widths in hand, so a change asks for another
  // frame; equal widths end that.
  if (kept != f.new_widths) {
    kept = f.new_widths;
    s.needs_another_frame = true;
  }
  float width = 0;
  for (float w : f.new_widths) width += w;
  width += f.column_spacing * static_cast<float>(f.columns - 1);
  // At column 0 line_top already includes the spacing after the last row, which is taken off
  // again. For an empty grid that falls above the origin, hence the clamp below.
  const float bottom = f.column > 0 ? f.line_top + f.row_height : f.line_top - f.row_spacing;
  f.window->DC.CursorPos = f.origin;
  ImGui::ItemSize(ImVec2(width, std::max(0.0f, bottom - f.origin.y)));
  s.scopes.pop_back();
  ImGui::PopID();
  ImGui::EndGroup();
  nested_done(GImGui->LastItemData.Rect);
}

}  // namespace caelumix::gui
