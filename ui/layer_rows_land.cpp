// The rows of the land kinds: terrain, water and lava, and the pairs only they use.
#include "ui/layer_rows.h"
#include "ui/param_rows.h"

#include <algorithm>
#include <array>
#include <limits>

namespace caelumix {
namespace {

using namespace row_table;

// The steps as the whole number their drag edits: truncated, 0 for a negative value or NaN.
std::uint32_t whole_steps(float steps) {
  constexpr auto most = std::numeric_limits<std::uint32_t>::max();
  if (!(steps > 0)) return 0;
  if (steps >= static_cast<float>(most)) return most;
  return static_cast<std::uint32_t>(steps);
}

// The steps are an f32 holding a whole number: dragged as one, written back only on a change.
bool terraces_pair(FloatPair& terrace) {
  gui::Row row;
  bool changed = false;
  std::uint32_t steps = whole_steps(terrace[0]);
  if (gui::drag_value("steps", steps, {.min = 0, .max = 64, .speed = 0.1, .decimals = 0})) {
    terrace[0] = static_cast<float>(steps);
    changed = true;
  }
  changed |= gui::drag_value("softness", terrace[1],
                             {.min = 0, .max = 1, .speed = 0.005, .decimals = 2});
  return changed;
}

bool dunes_pair(FloatPair& dunes) {
  gui::Row row;
  bool changed = metres_drag("spacing", dunes[0], 1);
  changed |= gui::drag_value("height", dunes[1], {.min = 0, .max = 1, .speed = 0.005, .decimals = 2});
  // A terrain without dunes holds spacing 0, which the text format refuses once the dunes are
  // written: the user's edit of either value brings the spacing into its range.
  if (changed) dunes[0] = std::clamp(dunes[0], 1.0f, 100000.0f);
  return changed;
}

bool basin_pair(FloatPair& basin) {
  gui::Row row;
  bool changed = metres_drag("radius", basin[0], 0);
  changed |= gui::drag_value("depth", basin[1], {.min = 0, .max = 1, .speed = 0.005, .decimals = 2});
  return changed;
}

bool lava_light_pair(FloatPair& glow) {
  gui::Row row;
  bool changed =
      gui::drag_value("strength", glow[0], {.min = 0, .max = 10, .speed = 0.01, .decimals = 2});
  changed |= metres_drag("reach", glow[1], 0);
  return changed;
}

using T = TerrainParams;
constexpr auto TERRAIN_ROWS = std::to_array<ParamRow<T>>({
    {"Scale", "The largest hills' size, metres. The map repeats every 8 of them, to the horizon.",
     metres(&T::scale, 1)},
    {"Height", "The highest peak above the lowest valley, metres.", metres(&T::height, 1)},
    {"Detail", "", count(&T::detail)},
    {"Seed", "Added to the preset's seed: other land.", whole(&T::seed)},
    {"Ridges", "0 rolling hills, 1 sharp ridged mountains.", slider(&T::ridges, 0, 1)},
    {"Power",
     "The heights raised to this: above 1 flat valleys and steep peaks, below 1 plateaus.",
     log_slider(&T::power, 0.2f, 5)},
    {"Terraces", "Steps (0 none) and how soft their edges are: canyons and mesas.",
     pair(&T::terrace, terraces_pair)},
    {"Craters", "Bowls with raised rims, 0 none: a moon.", slider(&T::craters, 0, 1)},
    {"Dunes",
     "Wind-blown ridges with sharp crests: how far apart in metres, and how high (0 none to 1 as "
     "high as the hills).",
     pair(&T::dunes, dunes_pair)},
    {"Basin",
     "Lowers the land round the eye: a radius in metres, and how far down (0 to 1). A valley to "
     "stand in.",
     pair(&T::basin, basin_pair)},
    {"Eye", "The eye's height above the ground (or the water) under it, metres.",
     metres(&T::eye, 0)},
    {"Low", "The valleys' colour.", colour(&T::low)},
    {"High", "The heights' colour.", colour(&T::high)},
    {"Cliff", "Bare rock where it is steep.", colour(&T::cliff)},
    {"Cliffs", "How steep before the rock shows, degrees.", degrees(&T::cliffs, 90)},
    {"Snow", "", colour(&T::snow)},
    {"Snowline", "Where the snow starts, 0 to 1 of the height: 1 none.",
     slider(&T::snowline, 0, 1)},
    {"Grain", "Colour variation and small bumps over the land.", slider(&T::grain, 0, 1)},
    {"Ambient", "How much the sky lights the shadows: 0 black.",
     drag(&T::ambient, {.min = 0, .max = 10, .speed = 0.01, .decimals = 2})},
});

constexpr std::string_view LEVEL_HOVER = "Metres above the lowest valley.";

using W = WaterParams;
constexpr auto WATER_ROWS = std::to_array<ParamRow<W>>({
    {"Level", LEVEL_HOVER, metres(&W::level, -100000)},
    {"Colour", "Its depths, seen looking down into it.", colour(&W::color)},
    {"Mirror", "How much it mirrors looking down; it always mirrors more at a glancing angle.",
     slider(&W::mirror, 0, 1)},
    {"Ripples", "", slider(&W::ripples, 0, 1)},
});

// The molten colour is labelled "Glow" and the glow's strength and reach "Light".
using V = LavaParams;
constexpr auto LAVA_ROWS = std::to_array<ParamRow<V>>({
    {"Level", LEVEL_HOVER, metres(&V::level, -100000)},
    {"Glow", "The molten rock's colour, usually past white.", colour(&V::color)},
    {"Crust", "", colour(&V::crust)},
    {"Scale", "The crust's plates' size, metres.", metres(&V::scale, 1)},
    {"Light", "The light it throws on the land: how strong, and how high it reaches in metres.",
     pair(&V::glow, lava_light_pair)},
});

}  // namespace

void kind_rows(TerrainParams& params) { draw_rows(params, TERRAIN_ROWS); }
void kind_rows(WaterParams& params) { draw_rows(params, WATER_ROWS); }
void kind_rows(LavaParams& params) { draw_rows(params, LAVA_ROWS); }

}  // namespace caelumix
