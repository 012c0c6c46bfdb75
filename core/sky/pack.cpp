// Packing a preset into the shader's records. Where each kind's parameters sit in a
// layer record is read by sky.wgsl slot for slot; change both together.
#include "core/sky/pack.h"

#include "core/sky/crunch.h"
#include "core/sky/oklab.h"
#include "core/preset/preset.h"

#include <algorithm>
#include <cmath>

namespace caelumix {
namespace {

// dir(30, 35): the light when the preset has no visible sun.
constexpr Vec4f DEFAULT_SUN_DIR{0.40957603f, 0.57357645f, 0.7094065f, 1};
// Must equal HEIGHTMAP_TEXELS, which sizes the heights buffer and the passes in heightmap.cpp; the
// value goes to the shader in both the gen record and ground.w.
constexpr uint32_t HEIGHTMAP_SIDE = 2048;

float rad(float degrees) { return degrees * RADIANS; }
float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// A noise octave count for the kinds whose detail is held to 1..8.
float octaves(uint32_t detail) { return static_cast<float>(std::clamp<uint32_t>(detail, 1, 8)); }

// Degrees, the turn about y first and then the elevation: dir(30, 35) has y = sin 35 = 0.574, so
// +y is up.
Vec4f dir(const Direction& d) { return direction(d[0], d[1]); }

// A colour's linear light times `scale`.
Vec4f linear_times(const Color& c, float scale, float w = 0) {
  // Only the three channels are scaled; w passes through untouched, which lets callers store an
  // unrelated number beside a colour.
  return {linear_from_srgb(c.rgb[0]) * scale, linear_from_srgb(c.rgb[1]) * scale,
          linear_from_srgb(c.rgb[2]) * scale, w};
}
// A colour as the shader draws it: linear light times its intensity.
Vec4f lit(const Color& c, float w = 0) { return linear_times(c, c.intensity, w); }

Vec4f cross(const Vec4f& a, const Vec4f& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
Vec4f normalize(const Vec4f& v) {
  // The floor on the length turns a zero vector into zeros instead of NaN.
  const float len = std::max(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1e-12f);
  return {v.x / len, v.y / len, v.z / len, 0};
}

// A light's right and up on the sky, turned by its spin about its middle f.
std::array<Vec4f, 2> light_frame(const Vec4f& f, float spin_degrees) {
  // World up is the helper except within about 2.6 degrees of a pole, where it is nearly parallel
  // to f and the cross product would collapse. The sign flip gives right = +x both straight up and
  // straight down.
  const Vec4f h = std::abs(f.y) > 0.999f ? Vec4f{0, 0, f.y > 0 ? -1.0f : 1.0f, 0} : Vec4f{0, 1, 0, 0};
  const Vec4f r = normalize(cross(h, f));
  const Vec4f fr = cross(f, r);
  const float c = std::cos(rad(spin_degrees)), s = std::sin(rad(spin_degrees));
  // Rotates r towards fr: for f = (0, 0, 1), no spin gives right = (1, 0, 0) and up = (0, 1, 0),
  // while 90 degrees gives right = (0, 1, 0) and up = (-1, 0, 0).
  const Vec4f right = normalize({r.x * c + fr.x * s, r.y * c + fr.y * s, r.z * c + fr.z * s, 0});
  return {right, cross(f, right)};
}

// Depends on the two seeds alone and not on the layer's index, so reordering layers does not move
// their noise.
Vec4f layer_offset(uint32_t seed, uint32_t preset_seed) { return seed_offset(layer_seed(seed, preset_seed)); }

// Fills axis, count and stops by the kind's slot table.
struct SlotPacker {
  // Slots that an overload leaves alone keep the values GpuLayer starts with.
  GpuLayer& record;  // the layer's, filled in place
  uint32_t preset_seed;

  void operator()(const GradientParams& g) const {
    record.axis = dir(g.toward);
    // Stops past the eighth are dropped, and an empty gradient gets a count of 0. Each stop's
    // position travels in its colour's w.
    record.count = static_cast<uint32_t>(std::min<size_t>(g.stops.size(), 8));
    for (uint32_t i = 0; i < record.count; ++i) record.stops[i] = lit(g.stops[i].color, g.stops[i].position);
  }
  void operator()(const CalibrationParams&) const {}
  void operator()(const LightParams& l) const {
    record.axis = dir(l.toward);
    const auto [right, up] = light_frame(record.axis, l.spin);
    record.stops[0] = right;
    record.stops[1] = up;
    // Slots 2 to 4 are laid out as in the sun's overload below, which fills them as a light of
    // shape 0; a change to one layout has to be made in both.
    record.stops[2] = {static_cast<float>(l.shape), rad(l.size[0]), rad(l.size[1]), rad(l.thickness)};
    record.stops[3] = {rad(l.round), rad(l.softness), clamp01(l.glow[0]), rad(l.glow[1])};
    record.stops[4] = lit(l.color);
  }
  void operator()(const BandParams& b) const {
    record.axis = dir(b.toward);
    record.stops[0] = {rad(b.at), rad(b.width), rad(b.softness), b.floor ? 1.0f : 0.0f};
    record.stops[1] = lit(b.color);
  }
  void operator()(const NoiseParams& n) const {
    // Noise alone keeps its detail as stored.
    record.stops[0] = {n.scale, static_cast<float>(n.detail), n.contrast, 0};
    record.stops[1] = lit(n.low);
    record.stops[2] = lit(n.high);
    record.stops[3] = layer_offset(n.seed, preset_seed);
  }
  void operator()(const SunParams& s) const {
    // A disc light of radius `size` with no rounding and no thickness.
    record.axis = dir(s.toward);
    // Both sizes are equal, so the disc looks the same however it is turned, and the right and up
    // slots are not filled.
    record.stops[2] = {0, rad(s.size), rad(s.size), 0};
    record.stops[3] = {0, rad(s.softness), clamp01(s.glow[0]), rad(s.glow[1])};
    record.stops[4] = lit(s.color);
  }
  void operator()(const CloudsParams& c) const {
    record.stops[0] = {c.height, std::max(c.scale, 1.0f), clamp01(c.cover), clamp01(c.softness)};
    record.stops[1] = {octaves(c.detail), 0, 0, 0};
    record.stops[2] = lit(c.color);
    record.stops[3] = lit(c.shade);
    record.stops[4] = layer_offset(c.seed, preset_seed);
  }
  void operator()(const TerrainParams& t) const {
    record.stops[0] = lit(t.low);
    record.stops[1] = lit(t.high);
    record.stops[2] = lit(t.cliff);
    record.stops[3] = lit(t.snow);
    // Colours and shading only. The land's shape goes through terrain_gen, and its size, eye
    // height and basin through pack_scene.
    record.stops[4] = {t.cliffs, t.snowline, t.grain, t.ambient};
  }
  void operator()(const WaterParams& w) const {
    // The level is stored twice, here and in stops[1].x, and both must stay equal; lava does the
    // same with stops[2].x.
    record.axis = {w.level, 0, 0, 0};
    record.stops[0] = lit(w.color);
    record.stops[1] = {w.level, clamp01(w.mirror), clamp01(w.ripples), 0};
  }
  void operator()(const LavaParams& l) const {
    record.axis = {l.level, 0, 0, 0};
    record.stops[0] = lit(l.color);
    record.stops[1] = lit(l.crust);
    record.stops[2] = {l.level, std::max(l.scale, 0.01f), l.glow[0], l.glow[1]};
  }
  void operator()(const HazeParams& h) const {
    record.stops[0] = lit(h.color);
    record.stops[1] = {std::max(h.density, 0.0f), std::max(h.height, 1.0f), clamp01(h.sun), 0};
  }
  void operator()(const StarsParams& s) const {
    // The radius of a sphere holding about one unit cell per star (12.566371 is 4 pi).
    const float cells = std::max(std::sqrt(std::max(s.density, 0.001f) * 1000.0f / 12.566371f), 1.0f);
    // Density 1 gives sqrt(1000 / 12.566) = 8.92 cells; below a density of about 0.0126 the floor
    // of 1 takes over.
    record.stops[0] = {cells, rad(s.size), s.brightness, clamp01(s.spikes)};
    record.stops[1] = lit(s.warm);
    record.stops[2] = lit(s.cool);
    // Sixteen bits convert to float exactly, whereas a full 32-bit seed would be rounded and
    // different seeds could merge.
    record.stops[3] = {static_cast<float>(layer_seed(s.seed, preset_seed) & 0xffffu), 0, 0, 0};
  }
  void operator()(const NebulaParams& n) const {
    record.stops[0] = {n.scale, octaves(n.detail), n.warp, clamp01(n.cover)};
    record.stops[1] = {clamp01(n.dust), 0, 0, 0};
    record.stops[2] = lit(n.inner);
    record.stops[3] = lit(n.outer);
    record.stops[4] = layer_offset(n.seed, preset_seed);
  }
  void operator()(const GalaxyParams& g) const {
    record.axis = dir(g.toward);
    record.stops[0] = {rad(g.width), g.scale, clamp01(g.dust), 0};
    record.stops[1] = lit(g.color);
    record.stops[2] = layer_offset(g.seed, preset_seed);
  }
  void operator()(const PlanetParams& p) const {
    record.axis = dir(p.toward);
    const Vec4f pole = dir(p.axis);
    record.stops[0] = {pole.x, pole.y, pole.z, static_cast<float>(p.surface)};
    // Equal or crossed radii mean no rings.
    const bool rings = p.rings[1] > p.rings[0];
    // The sine of the angular radius, so a size of 30 gives 0.5; the clamp keeps it above 0 and
    // below 1.
    record.stops[1] = {std::sin(rad(std::clamp(p.size, 0.01f, 89.0f))), octaves(p.detail), rings ? p.rings[0] : 0,
                  rings ? p.rings[1] : 0};
    record.stops[2] = lit(p.low);
    record.stops[3] = lit(p.high);
    record.stops[4] = lit(p.atmosphere_color, clamp01(p.atmosphere));
    record.stops[5] = lit(p.night, clamp01(p.clouds));
    record.stops[6] = lit(p.ring, clamp01(p.rings[2]));
    record.stops[7] = layer_offset(p.seed, preset_seed);
  }
};

// This record is also the key by which make_heightmap finds a kept map. Whatever changes it costs
// a new map, while colours, height or eye leave it alone; the scale enters only through the dune
// count.
GpuGen terrain_gen(const TerrainParams& t, uint32_t preset_seed, float tile) {
  uint32_t dunes = 0;
  // A whole number of dunes across one repeat of the map: tile 4000 with dunes 90 apart gives
  // 44.4, rounded to 44. At most 256 leaves each dune 8 texels, and zero strength gives a count of
  // 0.
  if (t.dunes[1] > 0) dunes = static_cast<uint32_t>(std::clamp(std::round(tile / std::max(t.dunes[0], 1.0f)), 1.0f, 256.0f));
  return {{clamp01(t.ridges), std::max(t.power, 0.01f), std::round(std::max(t.terrace[0], 0.0f)), clamp01(t.terrace[1])},
          {clamp01(t.craters), static_cast<float>(dunes), clamp01(t.dunes[1]), 0},
          {HEIGHTMAP_SIDE, std::clamp<uint32_t>(t.detail, 1, 8), layer_seed(t.seed, preset_seed), 0}};
}

}  // namespace

// Stops at LAYER_RECORDS just as pack does, so a layer without a record adds no kind; repeated
// kinds share one bit.
KindSet kinds_used(const Preset& preset) {
  KindSet kinds = 0;
  const size_t n = std::min<size_t>(preset.layers.size(), LAYER_RECORDS);
  for (size_t i = 0; i < n; ++i)
    if (!preset.layers[i].hidden) kinds |= kind_bit(shader_kind(preset.layers[i].kind()));
  return kinds;
}

// Hidden layers keep their record and are only flagged, so a record's index equals its layer's
// index, which scene.terrain relies on. Layers past LAYER_RECORDS are left out.
PackedLayers pack(const Preset& preset) {
  PackedLayers out;
  out.count = static_cast<uint32_t>(std::min<size_t>(preset.layers.size(), LAYER_RECORDS));
  for (uint32_t i = 0; i < out.count; ++i) {
    const Layer& layer = preset.layers[i];
    GpuLayer& record = out.records[i];
    record.kind = shader_kind(layer.kind());
    record.opacity = clamp01(layer.opacity);
    // Bit 0 is hidden and the blend mode starts at bit 8: a hidden layer with blend 3 gives 1 +
    // 768 = 769.
    record.flags = (layer.hidden ? 1u : 0u) | (static_cast<uint32_t>(layer.blend) << 8);
    std::visit(SlotPacker{record, preset.seed}, layer.params);
  }
  return out;
}

// Gathers what layers share: the first visible sun, terrain and liquid in layer order win, and
// later ones of the same sort change nothing here. The defaults set first stand for whatever the
// preset lacks. Both pack_params and make_heightmap call this, so the map and the parameters
// describe the same terrain.
Scene pack_scene(const Preset& preset) {
  Scene scene;
  scene.sun_dir = DEFAULT_SUN_DIR;
  scene.sun_light = {1, 1, 1, 0};
  scene.ground = {0, 1, 30, HEIGHTMAP_SIDE};
  scene.basin = {1, 0, 0, 0};
  scene.lava = {0, 0, 0, 1};
  bool sun = false, liquid = false;
  const size_t n = std::min<size_t>(preset.layers.size(), LAYER_RECORDS);
  for (size_t i = 0; i < n; ++i) {
    const Layer& layer = preset.layers[i];
    if (layer.hidden) continue;
    if (const auto* s = std::get_if<SunParams>(&layer.params); s && !sun) {
      sun = true;
      scene.sun_dir = dir(s->toward);
      scene.sun_dir.w = 1;
      scene.sun_light = linear_times(s->color, s->light);  // the disc's intensity does not light the land
    } else if (const auto* t = std::get_if<TerrainParams>(&layer.params); t && !scene.gen) {
      const float tile = std::max(t->scale, 1.0f) * 8;  // the map repeats every eight of the largest hills
      scene.gen = terrain_gen(*t, preset.seed, tile);
      scene.ground = {tile, std::max(t->height, 1.0f), std::max(t->eye, 0.0f), HEIGHTMAP_SIDE};
      scene.basin.x = std::max(t->basin[0], 1.0f);
      scene.basin.y = clamp01(t->basin[1]);
      // One more than the layer's index, so a terrain in layer 0 gives 1. It reaches the shader as
      // extra.w, which record_band preserves when it rewrites extra.
      scene.terrain = static_cast<uint32_t>(i + 1);
    } else if (const auto* w = std::get_if<WaterParams>(&layer.params); w && !liquid) {
      // Water and lava share this flag, so only the first liquid of either kind sets the level;
      // basin.w tells them apart, 1 for water and 2 for lava.
      liquid = true;
      scene.basin.z = w->level;
      scene.basin.w = 1;
    } else if (const auto* l = std::get_if<LavaParams>(&layer.params); l && !liquid) {
      liquid = true;
      scene.basin.z = l->level;
      scene.basin.w = 2;
      scene.lava = linear_times(l->color, l->glow[0], std::max(l->glow[1], 1.0f));
    }
  }
  return scene;
}

PackedPalette pack_palette(const Preset& preset) {
  // Without crunch the entry count in crunch.x is 0, yet one blank entry remains because the
  // palette is bound for every face and a binding cannot be empty.
  if (!preset.crunch) return {{0, 0, 0, 0}, {Vec4f{0, 0, 0, 0}}};
  const CrunchSettings& c = *preset.crunch;
  PackedPalette out;
  uint32_t greys = 0;
  for (const OkLab& e : crunch_palette(preset, c.colours)) {
    out.entries.push_back({e.L, e.a, e.b, 0});
    // Greys are recognised by a and b being exactly 0, so ramp entries must not pick up rounding
    // noise. Five greys give a step of 1 / 4 = 0.25; fewer than three give 1.
    if (e.a == 0 && e.b == 0) ++greys;
  }
  // The grey ramp's spacing, which the shader's dither is scaled by.
  const float step = greys >= 3 ? 1.0f / static_cast<float>(greys - 1) : 1.0f;
  out.crunch = {static_cast<float>(out.entries.size()), static_cast<float>(c.pixels), clamp01(c.dither), step};
  return out;
}

// Fills what holds for the whole preset. The face, side, samples, mode and row are placeholders
// that record_band overwrites for each band, along with view and march.
GpuParams pack_params(const Preset& preset, uint32_t count) {
  const Scene scene = pack_scene(preset);
  GpuParams p;
  const auto rows = turn_rows(preset.turn[0], preset.turn[1], preset.turn[2]);
  p.turn0 = rows[0];
  p.turn1 = rows[1];
  p.turn2 = rows[2];
  p.info = {count, 0, 0, 0};
  p.extra = {1, 0, 0, scene.terrain};
  p.sun_dir = scene.sun_dir;
  p.sun_light = scene.sun_light;
  p.ground = scene.ground;
  p.basin = scene.basin;
  p.lava = scene.lava;
  // Builds the palette again just for its header; the entries are uploaded by a separate
  // pack_palette call, which must be given the same preset for the count to match.
  p.crunch = pack_palette(preset).crunch;
  p.march = march_record(2);
  return p;
}

// Holds march to 1..64: 0 becomes 1 and 100 becomes 64.
uint32_t clamp_march(uint32_t march) { return march == 0 ? 1 : std::min(march, 64u); }

// Clamps for itself, so a raw setting may be passed: 2 gives {2, 6000, 384, 0}.
Vec4f march_record(uint32_t march) {
  const auto m = static_cast<float>(clamp_march(march));
  return {m, 3000 * m, 192 * m, 0};
}

}  // namespace caelumix
