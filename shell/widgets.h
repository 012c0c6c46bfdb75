#pragma once
// The editor's widget toolkit on Dear ImGui 1.86: text styles, buttons, numbers, choices,
// colours, text editing, layouts, menus and the window's panel layout, written once for every
// panel. Sizes are points. Everything draws into the current ImGui window at the place the
// innermost layout (vertical by default; Row, WrapRow, RightToLeft, Grid) gives it.
//
// Values: drawing a widget never changes the value it shows. A value outside a widget's range
// is shown as it is and stays as it is; only the user's drag or typed value is clamped into
// the range.
//
// Ids: widgets are told apart by their label (or id) within the ImGui id stack, as in ImGui.
// Put an IdScope around each row of a loop so the same labels in several rows stay apart.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace caelumix::gui {

// ---------------------------------------------------------------------------------------------
// Text

enum class Font { body, heading, small, caption, monospace };
enum class Tone { normal, weak, error };
// Texts wrap at the width of the column they stand in (not in a menu or tooltip, which take
// the width of their texts); in a Row, WrapRow, RightToLeft or Grid only when `wrap` says so.
struct TextStyle {
  Font font = Font::body;
  Tone tone = Tone::normal;
  bool wrap = false;  // wrap at the right edge of the available width, in lines too
};

void text(std::string_view text, TextStyle style = {});
void label(std::string_view text);             // body text
void weak_label(std::string_view text);        // body size, dimmed
void small_weak_label(std::string_view text);  // small and dimmed: notes
void heading(std::string_view text);
void error_label(std::string_view text);       // the theme's error colour, wrapping
// A tooltip on the last item while the pointer rests on it (not while it is disabled).
void hover_text(std::string_view text);
// The font of a text style (ImGui's current font before setup_gui).
ImFont* font(Font font);

// ---------------------------------------------------------------------------------------------
// Spacing

void space(float points);  // along the layout: down in a column, right in a row
void separator();          // a line with 6 points of spacing; upright inside a row

// ---------------------------------------------------------------------------------------------
// Buttons. Each returns true on the frame it is clicked with the primary button.

bool button(std::string_view label);
bool small_button(std::string_view label);  // no minimum height
// A label drawn selected or not. In a column it spans the width (list entries); in a row it is
// as wide as its text, cut with "…" where the line has not the room.
bool selectable(std::string_view label, bool selected);
// An entry bound to a value: drawn selected while `current` equals `value`; a click on it
// stores `value` and returns true only when that changed `current`.
template <typename T>
bool selectable_value(T& current, const T& value, std::string_view label) {
  if (!selectable(label, current == value) || current == value) return false;
  current = value;
  return true;
}
// A checkbox without text; `id` only tells it apart. Returns true when the user toggled it.
bool checkbox(std::string_view id, bool& checked);
// A checkbox with `text` after the box: a click on the text toggles it as one on the box does.
bool checkbox(std::string_view id, std::string_view text, bool& checked);
// The remove button, showing a cross at the size of the glyph "🗙" (drawn, since ImGui 1.86
// has no glyphs beyond U+FFFF); its id text is "🗙". `small` drops the minimum height.
bool remove_button(std::string_view hover, bool small = true);

// ---------------------------------------------------------------------------------------------
// Numbers

struct DragOptions {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  double speed = 1;               // change per point of pointer travel
  std::string_view prefix{};      // shown before the number ("×")
  std::string_view suffix{};      // shown after it (" m", "°")
  std::optional<int> decimals{};  // most decimals shown, trailing zeros dropped; none: as many
                                  // as the value needs
};
// A number box: drag it sideways to change the value, click it (or Ctrl+click, or Tab to it) to
// type one (Enter or a click elsewhere ends typing, Escape restores the value). Dragged and typed
// values are clamped into [min, max] and, with decimals, rounded to them.
bool drag_value(std::string_view id, float& value, const DragOptions& options);
bool drag_value(std::string_view id, std::uint32_t& value, const DragOptions& options);

struct SliderOptions {
  bool logarithmic = false;
  std::string_view suffix{};  // after the number in the value box
  std::string_view text{};    // a label after the value box
};
// A track with a round grab and its value box (a drag value over the same range) beside it.
bool slider(std::string_view id, float& value, float min, float max,
            const SliderOptions& options = {});
// The same in whole steps.
bool slider(std::string_view id, std::uint32_t& value, std::uint32_t min, std::uint32_t max,
            const SliderOptions& options = {});

// The number as the widgets show it: a 32-bit float (or a whole number) with at most
// `decimals` decimals, rounded half away from zero, trailing zeros and point dropped; without
// decimals the shortest text that reads back as the same float. Never in exponent form.
std::string number_text(double value, bool whole, std::optional<int> decimals);

// ---------------------------------------------------------------------------------------------
// Choices, colours, text, progress

// A combo box with a fixed id and the closed text, as wide as its text (at least a default
// width). While open, the caller fills its list (typically with selectable_value, which closes
// it on a click). hover_text right after the Combo's scope applies to the closed frame.
//   if (gui::Combo combo("face", text); combo) { ... }
class Combo {
 public:
  Combo(std::string_view id, std::string_view closed_text);
  ~Combo();
  Combo(const Combo&) = delete;
  Combo& operator=(const Combo&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

// A button showing the colour; a click opens a picker without alpha. Only a user's edit
// writes the three sRGB bytes back, so an untouched colour never changes.
bool colour_button(std::string_view id, std::array<std::uint8_t, 3>& rgb);

// A single-line field on the whole text, no length limit, as wide as the space left. Returns
// true in a frame that changed the text.
bool text_field(std::string_view id, std::string& text);
// A multi-line code editor: monospace, Tab inserts a tab, all the width available and wider
// when a line needs it, at least `rows` text rows tall and growing with the text, a frame with
// 4 x 2 points of inner margin. It never scrolls itself: put it in a ScrollArea (ScrollAxes::both
// for long lines), which it scrolls to keep the caret in view. Escape ends the editing and keeps
// the text as it stands; so does a text replaced from outside while it is edited, which then
// stays as replaced. Returns true in a frame that changed the text.
bool code_editor(std::string_view id, std::string& text, int rows);

// A bar filled to `fraction` (0 to 1), `width` points wide, without text.
void progress_bar(float fraction, float width);

// ---------------------------------------------------------------------------------------------
// Layout. Each is a scope object: what is drawn while it lives goes into it.

// An id scope: PushID with a text the item log shows in its items' scope.
class IdScope {
 public:
  explicit IdScope(std::string_view text);
  explicit IdScope(int index);  // scope text: the number
  ~IdScope();
  IdScope(const IdScope&) = delete;
  IdScope& operator=(const IdScope&) = delete;
};

// Items left to right, centred vertically on a line at least a frame high.
class Row {
 public:
  Row();
  ~Row();
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;
};

// Items left to right that go on to further lines when the next one would pass the right edge.
// A label goes on to the next line together with the item after it, the widget it names; an
// upright separator is dropped where the line breaks, so none starts or ends a line.
class WrapRow {
 public:
  WrapRow();
  ~WrapRow();
  WrapRow(const WrapRow&) = delete;
  WrapRow& operator=(const WrapRow&) = delete;
};

// Items from the right end of the current line towards the left, centred vertically: the first
// item sits at the right edge. Inside a Row or a MenuBar it takes the line's right end: what is
// drawn after it goes on from where it began and ends before its leftmost item, so draw the
// right end first when the items before it must leave it room.
class RightToLeft {
 public:
  RightToLeft();
  ~RightToLeft();
  RightToLeft(const RightToLeft&) = delete;
  RightToLeft& operator=(const RightToLeft&) = delete;
};

// Everything drawn inside is dimmed and ignores input while `disabled`.
class Disabled {
 public:
  explicit Disabled(bool disabled = true);
  ~Disabled();
  Disabled(const Disabled&) = delete;
  Disabled& operator=(const Disabled&) = delete;

 private:
  bool disabled_;
};

// A grid of `columns` columns: each item (or Row) drawn inside fills the next cell of the row;
// end_row() starts the next row. Columns are as wide as their widest cell (kept under the
// grid's id from frame to frame); the last column may use the width left. Cells are centred
// vertically on a line at least a frame high. The grid is also an IdScope of its id.
class Grid {
 public:
  Grid(std::string_view id, int columns, float column_spacing, float row_spacing);
  ~Grid();
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;
  void end_row();
};

// A vertically scrolling area, the scroll bar shown when needed. `shrink`: as tall as its
// content (measured in the frame before) up to the height left; `fill`: all the height left.
// With ScrollAxes::both it also scrolls sideways, a scroll bar at its bottom while its content
// is wider than it.
enum class ScrollSize { shrink, fill };
enum class ScrollAxes { vertical, both };
class ScrollArea {
 public:
  explicit ScrollArea(std::string_view id, ScrollSize size = ScrollSize::shrink,
                      ScrollAxes axes = ScrollAxes::vertical);
  ~ScrollArea();
  ScrollArea(const ScrollArea&) = delete;
  ScrollArea& operator=(const ScrollArea&) = delete;

 private:
  ImGuiID id_;
};

// ---------------------------------------------------------------------------------------------
// Menus

// A horizontal row styled for menus: Menu titles open their menus below it.
class MenuBar {
 public:
  MenuBar();
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;
};

// A menu: a title in a MenuBar, or a submenu entry inside another menu. True while open; its
// entries are drawn inside its scope.
class Menu {
 public:
  explicit Menu(std::string_view title, bool enabled = true);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

// A button that opens a menu below it; drawn greyed out and not opening while !enabled.
class MenuButton {
 public:
  explicit MenuButton(std::string_view label, bool enabled = true);
  ~MenuButton();
  MenuButton(const MenuButton&) = delete;
  MenuButton& operator=(const MenuButton&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

// An entry of a menu, with a shortcut text shown dimmed at its right. A click closes the menu
// with the menus it was opened from.
bool menu_item(std::string_view label, std::string_view shortcut = {}, bool enabled = true);

// ---------------------------------------------------------------------------------------------
// Shortcuts

// "Ctrl+O" for 'O': the command modifier and the key as this platform writes them.
std::string command_shortcut_text(char key);

// ---------------------------------------------------------------------------------------------
// Panels: the window's area cut into strips, each panel its own ImGui window. Make one Panels
// per frame and call its panels in order; each takes its strip from what the earlier ones left
// and the central panel takes the rest. Panels keep their sizes under their fixed ids.

struct SideSize {
  float default_width = 200;
  float min_width = 100;  // a side panel is resizable by dragging its inner edge, never below
};

class Panels {
 public:
  Panels();  // the main viewport's whole area
  Panels(ImVec2 min, ImVec2 max);

  // As high as their content (measured in the frame before), at least 20 points; not resizable;
  // a separator line on the inner edge; inner margins of 8 x 2 points.
  void top(std::string_view id, const std::function<void()>& body);
  void bottom(std::string_view id, const std::function<void()>& body);
  // Full height of what is left; the width kept for the rest of the run once dragged; a
  // separator line on the inner edge; inner margins of 8 x 2 points.
  void left(std::string_view id, SideSize size, const std::function<void()>& body);
  void right(std::string_view id, SideSize size, const std::function<void()>& body);
  // All that is left. framed: an inner margin of 8 points and the theme's panel fill;
  // otherwise no margin and no fill.
  void central(std::string_view id, const std::function<void()>& body, bool framed = true);

  ImVec2 free_min() const { return min_; }
  ImVec2 free_max() const { return max_; }

 private:
  void side(std::string_view id, SideSize size, bool at_left, const std::function<void()>& body);
  void top_or_bottom(std::string_view id, bool at_top, const std::function<void()>& body);
  ImVec2 min_, max_;
};

// True when this frame laid something out from a size it measured differently than before
// (a panel's height, a grid's columns, a scroll area's content): the next frame will look
// different, so ask the window for it.
bool needs_another_frame();

}  // namespace caelumix::gui
