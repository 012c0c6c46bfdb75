#pragma once
// Inside the GUI toolkit: where the next widget goes. Every widget asks place() for its
// rectangle before it adds its ImGui item; place() moves ImGui's cursor there, following the
// innermost layout of the current window (a plain column when there is none).

// ImVec2 arithmetic, which imgui_internal.h declares on request.
#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui.h>
#include <imgui_internal.h>

#include "shell/gui_context.h"

namespace caelumix::gui_detail {

// The rectangle for the next item of `size`; with `fill_width` its width is all that the
// layout has left on the line.
ImRect place(ImVec2 size, bool fill_width = false);
// The width the next item could take on its line.
float available_width();
// The widest the next item can be without passing the layout's right edge: what is left of the
// line, or in a WrapRow, which moves an item that does not fit to a line of its own, a whole line.
float widest_item();
// In a WrapRow a label waits for the item after it, so that a label never ends a line without
// the widget it names, and a separator waits for what follows it, so that it never stands at a
// line's start or end. hold_label and hold_separator keep them (false outside a WrapRow);
// place() draws them just before the next item, on that item's line. draw_held draws them
// where they stand: for whatever comes next that is not an item placed by place() (a nested
// layout, a space, a hover text on the label, the row's end, which drops a separator).
bool hold_label(HeldLabel label);
bool hold_separator();
void draw_held();
// An upright separator line in the current line layout.
inline constexpr float kSeparatorWidth = 6;
void draw_upright_separator();
// Called by a nested layout (a Row inside a grid cell) before it begins, and with its
// rectangle after it ends, so the parent can place it and measure it.
void place_nested();
void nested_done(const ImRect& rect);

// A layout of `flow` starting at the cursor of the current window, not yet pushed.
LayoutFrame begin_frame(Flow flow);
// Takes the innermost layout off (it must be the current window's) and restores the window's
// layout type.
LayoutFrame pop_frame();

}  // namespace caelumix::gui_detail
