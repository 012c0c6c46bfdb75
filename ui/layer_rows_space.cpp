// The rows of the space kinds: stars, nebula, galaxy and planet, and the planet's own widgets.
#include "ui/layer_rows.h"
#include "ui/param_rows.h"

#include <algorithm>
#include <array>

namespace caelumix {
namespace {

using namespace row_table;

// Each widget call stands on the right of |= rather than ||, so the colour widgets are drawn even
// in a frame where the thickness has just changed. colour_row opens a Row of its own inside this
// one.
bool atmosphere_row(float& thickness, Color& color) {
  gui::Row row;
  bool changed = gui::drag_value("thickness", thickness,
                                 {.min = 0, .max = 1, .speed = 0.002, .decimals = 3});
  changed |= colour_row(color);
  return changed;
}

// The array holds inner radius, outer radius and opacity, in that order. Returns true when the
// user changed one of the three, and only then are the radii forced into range, so drawing a
// stored ring leaves it untouched.
bool rings_row(std::array<float, 3>& rings) {
  gui::Row row;
  float& inner = rings[0];
  float& outer = rings[1];
  const gui::DragOptions radius{.min = 1, .max = 20, .speed = 0.01, .decimals = 2};
  const bool inner_changed = gui::drag_value("inner", inner, radius);
  // An inner radius moved past the outer one takes it along in the same frame; a stored outer
  // radius is never raised by being drawn.
  if (inner_changed && outer < inner) outer = inner;
  gui::DragOptions outer_range = radius;
  // The outer drag starts at the inner radius: with inner 3 it runs from 3 to 20. The clamp covers
  // stored values outside the range, so an inner radius of 0 gives a minimum of 1, and 25 gives
  // 20, which keeps min from passing max.
  outer_range.min = std::clamp(inner, 1.0f, 20.0f);
  bool changed = inner_changed;
  changed |= gui::drag_value("outer", outer, outer_range);
  changed |= gui::drag_value("opacity", rings[2], {.min = 0, .max = 1, .speed = 0.005, .decimals = 2});
  // A planet without rings holds radii 0 and 0, which the text format refuses once the rings are
  // written: the user's edit of the row brings both radii into their ranges.
  if (changed) {
    // The inner radius goes first because it is the lower bound of the next clamp, and std::clamp
    // needs its lower bound no greater than its upper. With radii 0 and 0, an edit of the opacity
    // alone leaves 1 and 1: in range, and still equal.
    inner = std::clamp(inner, 1.0f, 20.0f);
    outer = std::clamp(outer, inner, 20.0f);
  }
  return changed;
}

using S = StarsParams;
// Rows are drawn in table order. A label is also the id scope of its row, and single widgets all
// share the id "value", so two rows of one table must not have the same label.
constexpr auto STARS_ROWS = std::to_array<ParamRow<S>>({
    {"Density", "How many: thousands of stars over the whole sky.",
     drag(&S::density, {.min = 0.001, .max = 1000, .speed = 0.05, .suffix = " k", .decimals = 3})},
    {"Size",
     "The brightest stars' radius, degrees. None is ever smaller than a pixel: a faint star dims "
     "instead.",
     drag(&S::size, {.min = 0, .max = 10, .speed = 0.002, .suffix = "°", .decimals = 3})},
    {"Brightness", "The brightest stars' intensity.",
     drag(&S::brightness, {.min = 0, .max = 1000, .speed = 0.05, .decimals = 2})},
    {"Spikes", "How many of the brightest have spikes.", slider(&S::spikes, 0, 1)},
    {"Seed", "Added to the preset's seed: other stars.", whole(&S::seed)},
    {"Warm", "The coolest stars' colour.", colour(&S::warm)},
    {"Cool", "The hottest stars' colour.", colour(&S::cool)},
});

using N = NebulaParams;
constexpr auto NEBULA_ROWS = std::to_array<ParamRow<N>>({
    {"Scale", "How many clouds go round the sky: 1 one huge one, 10 many.",
     drag(&N::scale, {.min = 0.01, .max = 1000, .speed = 0.02, .decimals = 2})},
    {"Detail", "", count(&N::detail)},
    {"Seed", "Added to the preset's seed: another nebula.", whole(&N::seed)},
    {"Warp", "How much the gas is swirled.", slider(&N::warp, 0, 4)},
    {"Cover", "How much of the sky it fills.", slider(&N::cover, 0, 1)},
    {"Dust", "Dark lanes through it, hiding what is behind.", slider(&N::dust, 0, 1)},
    {"Inner", "The densest gas's colour.", colour(&N::inner)},
    {"Outer", "The thin gas's colour.", colour(&N::outer)},
});

using G = GalaxyParams;
// direction_pair fits the FloatPair callback of pair() only because Direction and FloatPair are
// the same type; making Direction a distinct type would stop these rows from compiling.
constexpr auto GALAXY_ROWS = std::to_array<ParamRow<G>>({
    {"Toward", "The pole of the circle it goes round: 0 90 puts it round the horizon.",
     pair(&G::toward, direction_pair)},
    {"Width", "", degrees(&G::width, 180)},
    {"Scale", "How clumpy it is: 1 a few big clouds, 10 many small.",
     drag(&G::scale, {.min = 0.01, .max = 1000, .speed = 0.02, .decimals = 2})},
    {"Dust", "The dark lane splitting it.", slider(&G::dust, 0, 1)},
    {"Seed", "", whole(&G::seed)},
    {"Colour", "", colour(&G::color)},
});

using P = PlanetParams;

// The two surface colours are named by the surface, read after the Surface row.
constexpr std::array<std::string_view, 4> LOW_LABELS{"Seas", "Dark bands", "Cracks", "Crust"};
// Both label arrays are indexed by the numeric value of PlanetSurface, so their entries must keep
// the order of the enum and stay in step: value 2 reads "Cracks" here and "Ice" there.
constexpr std::array<std::string_view, 4> HIGH_LABELS{"Land", "Light bands", "Ice", "Glow"};

// A surface value past the last label gives an empty text instead of a read beyond the array. A
// negative one becomes a huge index in the cast and ends the same way.
std::string_view surface_text(const std::array<std::string_view, 4>& labels, PlanetSurface s) {
  const auto index = static_cast<std::size_t>(s);
  return index < labels.size() ? labels[index] : std::string_view{};
}
std::string_view low_label(const P& p) { return surface_text(LOW_LABELS, p.surface); }
std::string_view high_label(const P& p) { return surface_text(HIGH_LABELS, p.surface); }

// These three wrappers give the widgets the void(P&) shape that custom() takes; whether the value
// changed is dropped, as draw_rows has no use for it.
void surface_combo(P& p) { choice_combo("surface", p.surface, SURFACE_LABELS); }
void atmosphere(P& p) { atmosphere_row(p.atmosphere, p.atmosphere_color); }
void rings(P& p) { rings_row(p.rings); }

// In the "low" and "high" rows the nullptr fills the `shown` slot, so that the function after it
// lands in `text`. Only the visible label follows the surface: the id scope stays "low" or "high",
// so the colour widgets keep their ids when another surface is picked.
constexpr auto PLANET_ROWS = std::to_array<ParamRow<P>>({
    {"Toward", "Where its middle is: yaw and pitch in degrees. 0 -90 is straight down.",
     pair(&P::toward, direction_pair)},
    {"Radius", "How big it looks, degrees. Huge and below: the view from orbit.",
     drag(&P::size, {.min = 0.01, .max = 89, .speed = 0.1, .suffix = "°", .decimals = 2})},
    {"Pole", "Where its pole points: yaw and pitch. Bands, rings and the clouds turn about it.",
     pair(&P::axis, direction_pair)},
    {"Surface", "", custom(surface_combo)},
    {"Detail", "", count(&P::detail)},
    {"Seed", "", whole(&P::seed)},
    {"low", "", colour(&P::low), nullptr, low_label},
    {"high", "", colour(&P::high), nullptr, high_label},
    {"Atmosphere", "How thick (0 none, 1 its radius) and its glow's colour.", custom(atmosphere)},
    {"Clouds", "How much of it the cloud shell covers.", slider(&P::clouds, 0, 1)},
    {"Night lights", "Lights on the night side's land: intensity 0 none.", colour(&P::night)},
    {"Rings", "Inner and outer radius, in the planet's radii (equal: none), and how solid.",
     custom(rings)},
    {"Ring colour", "", colour(&P::ring)},
});

}  // namespace

// The record's type picks the overload and with it the table. The array converts to a span because
// draw_rows deduces its type from the record alone.
void kind_rows(StarsParams& params) { draw_rows(params, STARS_ROWS); }
void kind_rows(NebulaParams& params) { draw_rows(params, NEBULA_ROWS); }
void kind_rows(GalaxyParams& params) { draw_rows(params, GALAXY_ROWS); }
void kind_rows(PlanetParams& params) { draw_rows(params, PLANET_ROWS); }

}  // namespace caelumix
