#pragma once
// The rows of the layer parameter grid: the widgets every kind shares, and a row table type
// so that a kind's rows are written as a table (label, hover text, widget, field, numbers)
// and drawn by one loop.
//
// Each row draws, inside an id scope named by its label, a plain label in the first cell and
// its widget (or a Row of widgets) in the second; the grid moves on to its next row after two
// cells. A single widget's id is "value"; the parts of a pair have ids of their own ("yaw",
// "pitch", "colour", "intensity" ...).
//
// Drawing never changes a value: a value outside a row's range stays as it is until the user
// drags or types it (the toolkit clamps only then), and the pairs below write back only on
// the user's change.

#include "core/preset/preset.h"
#include "shell/widgets.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

namespace caelumix {

using FloatPair = std::array<float, 2>;

// --- The shared row widgets; each returns true when the user changed its value -------------

// A drag on metres from `lower` to 100000 whose speed follows the value as drawn: a hundredth
// of it a point of travel, at least 0.1 m.
bool metres_drag(std::string_view id, float& value, float lower);
bool degrees_drag(std::string_view id, float& value, float upper);
bool whole_drag(std::string_view id, std::uint32_t& value);
bool count_slider(std::string_view id, std::uint32_t& value);
bool colour_row(Color& color);
bool direction_pair(Direction& direction);
bool size_pair(FloatPair& size);
bool glow_pair(FloatPair& glow);

// A combo with a fixed id whose list holds one entry a value, named by `names`.
template <typename E, std::size_t N>
bool choice_combo(std::string_view id, E& value, const std::array<std::string_view, N>& names) {
  const auto current = static_cast<std::size_t>(value);
  bool changed = false;
  if (gui::Combo combo(id, current < N ? names[current] : std::string_view{}); combo) {
    for (std::size_t i = 0; i < N; ++i)
      changed |= gui::selectable_value(value, static_cast<E>(i), names[i]);
  }
  return changed;
}

// The first cell of a row: its label, carrying the hover text when there is one.
void row_label(std::string_view text, std::string_view hover);

// --- Row tables -------------------------------------------------------------------------------

template <typename P>
struct DragRow {
  float P::*field;
  gui::DragOptions options;
};
template <typename P>
struct SliderRow {
  float P::*field;
  float min, max;
  bool logarithmic;
};
template <typename P>
struct MetresRow {
  float P::*field;
  float lower;
};
template <typename P>
struct DegreesRow {
  float P::*field;
  float upper;
};
template <typename P>
struct WholeRow {
  std::uint32_t P::*field;
};
template <typename P>
struct CountRow {
  std::uint32_t P::*field;
};
template <typename P>
struct ColourRow {
  Color P::*field;
};
template <typename P>
struct CheckRow {
  bool P::*field;
};
// A pair widget on two f32 of the record (a direction, a size, a glow ...).
template <typename P>
struct PairRow {
  FloatPair P::*field;
  bool (*draw)(FloatPair&);
};
// A widget that needs more of the record than one field.
template <typename P>
struct CustomRow {
  void (*draw)(P&);
};

template <typename P>
using RowWidget = std::variant<DragRow<P>, SliderRow<P>, MetresRow<P>, DegreesRow<P>, WholeRow<P>,
                               CountRow<P>, ColourRow<P>, CheckRow<P>, PairRow<P>, CustomRow<P>>;

template <typename P>
struct ParamRow {
  std::string_view label;  // the first cell's text and the row's id scope
  std::string_view hover;  // on the label; empty for none
  RowWidget<P> widget;
  // Whether the row shows, read when its turn comes (after the rows above it were drawn).
  bool (*shown)(const P&) = nullptr;
  // The label's text when it follows the record (the id scope stays `label`).
  std::string_view (*text)(const P&) = nullptr;
};

// Shorthands that read like the tables: drag(&LightParams::spin, {...}). A table's file says
// `using namespace row_table;`.
namespace row_table {

template <typename P>
constexpr DragRow<P> drag(float P::*field, gui::DragOptions options) {
  return {field, options};
}
template <typename P>
constexpr SliderRow<P> slider(float P::*field, float min, float max) {
  return {field, min, max, false};
}
template <typename P>
constexpr SliderRow<P> log_slider(float P::*field, float min, float max) {
  return {field, min, max, true};
}
template <typename P>
constexpr MetresRow<P> metres(float P::*field, float lower) {
  return {field, lower};
}
template <typename P>
constexpr DegreesRow<P> degrees(float P::*field, float upper) {
  return {field, upper};
}
template <typename P>
constexpr WholeRow<P> whole(std::uint32_t P::*field) {
  return {field};
}
template <typename P>
constexpr CountRow<P> count(std::uint32_t P::*field) {
  return {field};
}
template <typename P>
constexpr ColourRow<P> colour(Color P::*field) {
  return {field};
}
template <typename P>
constexpr CheckRow<P> check(bool P::*field) {
  return {field};
}
template <typename P>
constexpr PairRow<P> pair(FloatPair P::*field, bool (*draw)(FloatPair&)) {
  return {field, draw};
}
template <typename P>
constexpr CustomRow<P> custom(void (*draw)(P&)) {
  return {draw};
}

}  // namespace row_table

namespace row_detail {

template <typename P>
void draw_widget(P& p, const DragRow<P>& w) {
  gui::drag_value("value", p.*w.field, w.options);
}
template <typename P>
void draw_widget(P& p, const SliderRow<P>& w) {
  gui::slider("value", p.*w.field, w.min, w.max, {.logarithmic = w.logarithmic});
}
template <typename P>
void draw_widget(P& p, const MetresRow<P>& w) {
  metres_drag("value", p.*w.field, w.lower);
}
template <typename P>
void draw_widget(P& p, const DegreesRow<P>& w) {
  degrees_drag("value", p.*w.field, w.upper);
}
template <typename P>
void draw_widget(P& p, const WholeRow<P>& w) {
  whole_drag("value", p.*w.field);
}
template <typename P>
void draw_widget(P& p, const CountRow<P>& w) {
  count_slider("value", p.*w.field);
}
template <typename P>
void draw_widget(P& p, const ColourRow<P>& w) {
  colour_row(p.*w.field);
}
template <typename P>
void draw_widget(P& p, const CheckRow<P>& w) {
  gui::checkbox("value", p.*w.field);
}
template <typename P>
void draw_widget(P& p, const PairRow<P>& w) {
  w.draw(p.*w.field);
}
template <typename P>
void draw_widget(P& p, const CustomRow<P>& w) {
  w.draw(p);
}

}  // namespace row_detail

// Draws the rows of a kind's table on its record, in table order.
template <typename P>
void draw_rows(P& params, std::type_identity_t<std::span<const ParamRow<P>>> rows) {
  for (const ParamRow<P>& row : rows) {
    if (row.shown && !row.shown(params)) continue;
    gui::IdScope scope(row.label);
    row_label(row.text ? row.text(params) : row.label, row.hover);
    std::visit([&](const auto& widget) { row_detail::draw_widget(params, widget); }, row.widget);
  }
}

}  // namespace caelumix
