// Packing a preset into the shader records: layouts against the WGSL text, slot values,
// the scene, the palette vector and the seeds. No GPU.
#include "core/sky/crunch.h"
#include "core/sky/pack.h"
#include "core/preset/preset.h"
#include "core/sky/shaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace caelumix {
namespace {

// ---- Layouts: the C++ mirrors against the structs in the embedded WGSL ----

struct Field {
  // Compared as text with the C++ member name, so a rename on one side alone fails the test.
  std::string name;
  size_t offset;
};

// Field names and offsets of `struct name { ... }` in WGSL text, for the types the records use.
std::vector<Field> wgsl_fields(std::string_view wgsl, const std::string& name) {
  // The brace is part of the search text, so a name that merely begins with `name` does not match.
  const size_t start = wgsl.find("struct " + name + " {");
  // An empty list fails the size check in expect_layout, so a struct missing from the shader text
  // is reported and not passed over.
  if (start == std::string_view::npos) return {};
  // The body ends at the first closing brace, so a brace inside one of the struct's comments would
  // cut the field list short.
  const size_t end = wgsl.find('}', start);
  std::istringstream body(std::string(wgsl.substr(start, end - start)));
  std::vector<Field> fields;
  size_t offset = 0;
  std::string line;
  std::getline(body, line);  // the struct's own line
  while (std::getline(body, line)) {
    // With no comment on the line, find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find("//"));
    const size_t colon = line.find(':');
    // Blank lines and lines holding only a comment have no colon left and take no space.
    if (colon == std::string::npos) continue;
    auto trim = [](std::string t) {
      t.erase(0, t.find_first_not_of(" \t"));
      // Only the comma at the end goes; the one inside `array<vec4f, 8>` stays, and the type
      // comparison below needs it.
      t.erase(t.find_last_not_of(" \t,") + 1);
      return t;
    };
    const std::string field = trim(line.substr(0, colon)), type = trim(line.substr(colon + 1));
    // Vectors and the array keep the align of 16 set here. A type not listed below keeps size 0,
    // so the fields after it are placed as if it took no room.
    size_t size = 0, align = 16;
    if (type == "f32" || type == "u32") size = align = 4;
    else if (type == "vec4f" || type == "vec4u") size = 16;
    else if (type == "array<vec4f, 8>") size = 128;
    // Rounds up to the next multiple of align. In Layer, four 4-byte scalars fill 0 to 15, axis
    // lands on 16 and stops on 32, which ends the record at 160.
    offset = (offset + align - 1) / align * align;
    fields.push_back({field, offset});
    offset += size;
  }
  return fields;
}

// Compares in declaration order. The ASSERT guards the indexing below, and it leaves only this
// helper, so the calling test goes on to its next struct.
void expect_layout(std::string_view wgsl, const std::string& name, const std::vector<Field>& cpp) {
  const auto fields = wgsl_fields(wgsl, name);
  ASSERT_EQ(fields.size(), cpp.size()) << name;
  for (size_t i = 0; i < cpp.size(); ++i) {
    EXPECT_EQ(fields[i].name, cpp[i].name) << name << " field " << i;
    EXPECT_EQ(fields[i].offset, cpp[i].offset) << name << "." << cpp[i].name;
  }
}

// One token gives both the name and the offset, so the two cannot drift apart. offsetof needs the
// records to stay standard-layout types.
#define FIELD(T, f) Field{#f, offsetof(T, f)}

// The uploaded bytes are read by offset, so a field moved on one side would make the shader read
// another field's value without any compile error.
TEST(Records, MatchTheShadersStructs) {
  expect_layout(shaders::sky_wgsl, "Params",
                {FIELD(GpuParams, turn0), FIELD(GpuParams, turn1), FIELD(GpuParams, turn2),
                 FIELD(GpuParams, forward), FIELD(GpuParams, right), FIELD(GpuParams, up),
                 FIELD(GpuParams, view), FIELD(GpuParams, info), FIELD(GpuParams, extra),
                 FIELD(GpuParams, sun_dir), FIELD(GpuParams, sun_light), FIELD(GpuParams, ground),
                 FIELD(GpuParams, basin), FIELD(GpuParams, lava), FIELD(GpuParams, crunch),
                 FIELD(GpuParams, march)});
  expect_layout(shaders::sky_wgsl, "Layer",
                {FIELD(GpuLayer, kind), FIELD(GpuLayer, count), FIELD(GpuLayer, opacity),
                 FIELD(GpuLayer, flags), FIELD(GpuLayer, axis), FIELD(GpuLayer, stops)});
  expect_layout(shaders::heightmap_wgsl, "Gen", {FIELD(GpuGen, shape), FIELD(GpuGen, more), FIELD(GpuGen, info)});
  // Offsets say nothing about padding after the last field, so the sizes are checked too: 16
  // vectors of 16 bytes make 256 for GpuParams.
  EXPECT_EQ(sizeof(GpuParams), 256u);
  EXPECT_EQ(sizeof(GpuLayer), 160u);
  EXPECT_EQ(sizeof(GpuGen), 48u);
}

// ---- Helpers ----

constexpr float TOL = 1e-5f;

// The tolerance is absolute, so callers with large components must pass a wider one. EXPECT is
// used, not ASSERT, so one failure still shows the other components.
void expect_vec(const Vec4f& got, const Vec4f& want, float tol = TOL, const std::string& what = "") {
  EXPECT_NEAR(got.x, want.x, tol) << what << ".x";
  EXPECT_NEAR(got.y, want.y, tol) << what << ".y";
  EXPECT_NEAR(got.z, want.z, tol) << what << ".z";
  EXPECT_NEAR(got.w, want.w, tol) << what << ".w";
}

// Starts from the default preset so that the settings outside the layer list are valid, then
// replaces its layers. The seed is the preset's own, which is mixed with each layer's seed.
Preset preset_of(std::vector<LayerParams> params, uint32_t seed = 1) {
  Preset p = default_preset();
  p.seed = seed;
  p.layers.clear();
  for (auto& lp : params) p.layers.push_back(new_layer(std::move(lp)));
  return p;
}

// Returns the record by value because the packed layers are a temporary that is gone once this
// statement ends.
GpuLayer first_record(LayerParams params, uint32_t seed = 1) { return pack(preset_of({std::move(params)}, seed)).records[0]; }

// ---- Seeds ----

TEST(Seeds, HashesAndOffsetsGiveTheirTestVectors) {
  // Zero hashes to zero. layer_seed takes the layer's own seed first and the preset's second, and
  // swapping them would change the picture of a saved preset.
  EXPECT_EQ(hash32(0), 0u);
  EXPECT_EQ(layer_seed(5, 7), 0x3a4d40d4u);
  // Near 870 neighbouring floats are about 6e-5 apart, so the default tolerance of 1e-5 would
  // demand exact equality here.
  expect_vec(seed_offset(layer_seed(0, 1)), {308.9f, 870.4f, 729.1f, 0}, 1e-3f);
  // The same vector through pack: a default noise layer has seed 0 and the helper's preset has
  // seed 1.
  expect_vec(first_record(NoiseParams{}).stops[3], {308.9f, 870.4f, 729.1f, 0}, 1e-3f);

  const GpuLayer stars = first_record(StarsParams{});
  expect_vec(stars.stops[0], {21.850967f, 0.0020944f, 6, 0.15f});
  // A whole number this small is exact in a float, so plain equality is right.
  EXPECT_EQ(stars.stops[3].x, 58706.0f);
  EXPECT_EQ(stars.kind, 12u);
  EXPECT_EQ(stars.flags, 0x100u);  // stars add
}

// ---- Layer records ----

TEST(Pack, DefaultLightRecord) {
  const GpuLayer r = first_record(LightParams{});
  EXPECT_EQ(r.kind, 3u);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.opacity, 1.0f);
  EXPECT_EQ(r.flags, 0x100u);
  // The direction for azimuth 0 and elevation 30 degrees: y is sin 30 and z is cos 30.
  expect_vec(r.axis, {0, 0.5f, 0.8660254f, 0});
  // The first two entries are the right and up vectors, both perpendicular to the axis above. The
  // angles are packed in radians: 0.1745329 is 10 degrees, 0.0349066 is 2 and 0.0174533 is 1.
  const Vec4f want[8] = {{1, 0, 0, 0},
                         {0, 0.8660254f, -0.5f, 0},
                         {0, 0.1745329f, 0.1745329f, 0.0349066f},
                         {0, 0.0174533f, 0, 0.1745329f},
                         {2, 2, 2, 0},
                         {},
                         {},
                         {}};
  for (int i = 0; i < 8; ++i) expect_vec(r.stops[i], want[i], TOL, "stops[" + std::to_string(i) + "]");
}

// Straight up and straight down are included because there the direction is parallel to the
// vertical, and a frame built from a cross product with it would collapse. Right must stay +x in
// both. A spin of 90 turns right into the old up, and up into the old right negated.
TEST(Pack, LightFrameFollowsTowardAndSpin) {
  struct Case {
    Direction toward;
    float spin;
    Vec4f right, up;
  };
  const Case cases[] = {
      {{0, 0}, 0, {1, 0, 0, 0}, {0, 1, 0, 0}},
      {{0, 90}, 0, {1, 0, 0, 0}, {0, 0, -1, 0}},
      {{0, -90}, 0, {1, 0, 0, 0}, {0, 0, 1, 0}},
      {{0, 0}, 90, {0, 1, 0, 0}, {-1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    LightParams l;
    l.toward = c.toward;
    l.spin = c.spin;
    const GpuLayer r = first_record(l);
    expect_vec(r.stops[0], c.right, TOL, "right");
    expect_vec(r.stops[1], c.up, TOL, "up");
  }
}

TEST(Pack, LimitsOfLayersStopsAndClamps) {
  // More than 32 layers: the first 32, hidden ones included; what follows is not packed.
  std::vector<LayerParams> many(40, BandParams{});
  Preset p = preset_of(many);
  // A hidden layer keeps its slot, so record indices stay equal to layer indices; it is marked by
  // bit 0 of flags.
  p.layers[3].hidden = true;
  // Opacity is clamped to 0..1 when packed, so the two values below become 0 and 1.
  p.layers[5].opacity = -0.5f;
  p.layers[6].opacity = 1.7f;
  p.layers[7].blend = BlendMode::screen;
  // Index 35 is past the limit, so the scene's sun below must be the same vector that a preset
  // without layers gets.
  p.layers[35] = new_layer(SunParams{});
  const PackedLayers packed = pack(p);
  EXPECT_EQ(packed.count, 32u);
  EXPECT_EQ(packed.records[3].flags, 1u);
  EXPECT_EQ(packed.records[5].opacity, 0.0f);
  EXPECT_EQ(packed.records[6].opacity, 1.0f);
  // The blend mode sits from bit 8 up: screen gives 3 there, as add gives 1 in the light and stars
  // records.
  EXPECT_EQ(packed.records[7].flags, 0x300u);
  EXPECT_EQ(packed.records[31].kind, 4u);
  expect_vec(pack_scene(p).sun_dir, {0.40957603f, 0.57357645f, 0.7094065f, 1});

  // A gradient with ten stops packs the first eight.
  GradientParams g;
  // Intensity i on white gives i in every channel, and the position goes to w, so the eighth stop
  // must read 7, 7, 7, 7/9. This relies on GradientParams starting with no stops.
  for (int i = 0; i < 10; ++i) g.stops.push_back({i / 9.0f, rgb_color(0xffffff, static_cast<float>(i))});
  const GpuLayer r = first_record(g);
  EXPECT_EQ(r.count, 8u);
  expect_vec(r.stops[7], {7, 7, 7, 7 / 9.0f});

  // An empty list: 32 zero records.
  const PackedLayers none = pack(preset_of({}));
  EXPECT_EQ(none.count, 0u);
  for (const GpuLayer& z : none.records) EXPECT_EQ(z.kind, 0u);
}

TEST(Pack, DetailsClampedPerKind) {
  struct Case {
    uint32_t detail;
    float noise, clouds, nebula, planet;
  };
  // Too low, too high and in range. Noise accepts 0 and 12, while the other three are held to
  // 1..8.
  for (const Case& c : {Case{0, 0, 1, 1, 1}, Case{12, 12, 8, 8, 8}, Case{5, 5, 5, 5, 5}}) {
    NoiseParams n;
    n.detail = c.detail;
    CloudsParams cl;
    cl.detail = c.detail;
    NebulaParams ne;
    ne.detail = c.detail;
    PlanetParams pl;
    pl.detail = c.detail;
    EXPECT_EQ(first_record(n).stops[0].y, c.noise) << c.detail;
    EXPECT_EQ(first_record(cl).stops[1].x, c.clouds) << c.detail;
    EXPECT_EQ(first_record(ne).stops[0].y, c.nebula) << c.detail;
    EXPECT_EQ(first_record(pl).stops[1].y, c.planet) << c.detail;
  }
}

TEST(Pack, PlanetSizeAndRings) {
  struct Case {
    float size;
    std::array<float, 3> rings;
    Vec4f stops1;
  };
  // The size is clamped in degrees before its sine is taken: 100 becomes 89, whose sine is
  // 0.99985, and -3 becomes 0.01. Rings count only if the outer radius exceeds the inner, so 5, 5
  // and 3, 2 both pack as 0, 0.
  const Case cases[] = {
      {12, {5, 5, 0.5f}, {std::sin(12 * RADIANS), 6, 0, 0}},
      {100, {2, 3, 0.5f}, {0.99985f, 6, 2, 3}},
      {-3, {3, 2, 0.5f}, {std::sin(0.01f * RADIANS), 6, 0, 0}},
  };
  for (const Case& c : cases) {
    PlanetParams p;
    p.size = c.size;
    p.rings = c.rings;
    const GpuLayer r = first_record(p);
    expect_vec(r.stops[1], c.stops1, TOL, "size " + std::to_string(c.size));
    // The third ring value is packed even where the radii were zeroed.
    EXPECT_NEAR(r.stops[6].w, 0.5f, TOL);
  }
}

// ---- The kinds a preset draws ----

TEST(Kinds, EachKindIsItsShaderNumbersBit) {
  // These numbers are shared with the shader's text, so they must not be reordered. Zero is left
  // out because it is the kind of an unused record.
  const std::pair<LayerParams, uint32_t> kinds[] = {
      {GradientParams{}, 1}, {CalibrationParams{}, 2}, {LightParams{}, 3},   {BandParams{}, 4},
      {NoiseParams{}, 5},    {SunParams{}, 6},         {CloudsParams{}, 7},  {TerrainParams{}, 8},
      {WaterParams{}, 9},    {LavaParams{}, 10},       {HazeParams{}, 11},   {StarsParams{}, 12},
      {NebulaParams{}, 13},  {GalaxyParams{}, 14},     {PlanetParams{}, 15}};
  std::vector<LayerParams> all;
  for (const auto& [params, number] : kinds) {
    EXPECT_EQ(kinds_used(preset_of({params})), 1u << number) << number;
    EXPECT_EQ(pack(preset_of({params})).records[0].kind, number);
    all.push_back(params);
  }
  // Bits 1 to 15 set and bit 0 clear make 0xfffe.
  EXPECT_EQ(kinds_used(preset_of(all)), 0xfffeu);
  EXPECT_EQ(ALL_KINDS, 0xfffeu);
  EXPECT_EQ(kinds_used(preset_of({})), 0u);
}

TEST(Kinds, OnlyVisibleLayersAmongTheFirst32Count) {
  // Hidden: not drawn, so not counted, unless another layer of the kind is shown.
  Preset p = preset_of({GradientParams{}, TerrainParams{}, SunParams{}, SunParams{}});
  p.layers[1].hidden = true;
  p.layers[2].hidden = true;
  // Gradient is bit 1 and sun bit 6, so 2 + 64 = 0x42; the second sun keeps the bit while the
  // first is hidden.
  EXPECT_EQ(kinds_used(p), 0x42u);  // gradient and sun
  p.layers[3].hidden = true;
  EXPECT_EQ(kinds_used(p), 0x2u);

  // Past the 32nd: never packed, so not counted.
  std::vector<LayerParams> many(32, BandParams{});
  // Terrain lands at index 32, the first one dropped, so only the band's bit 4 remains. Water at
  // index 31 is still packed and adds bit 9.
  many.push_back(TerrainParams{});
  EXPECT_EQ(kinds_used(preset_of(many)), 0x10u);
  many[31] = WaterParams{};
  EXPECT_EQ(kinds_used(preset_of(many)), 0x210u);
}

// A pipeline without terrain or lava drops the code that reads the ground and the lava's light,
// so the scene must hold none where those kinds are not drawn.
TEST(Kinds, TheSceneHasNoGroundOrLavaWithoutTheirKinds) {
  std::vector<Preset> presets;
  for (const std::vector<LayerParams>& layers : std::vector<std::vector<LayerParams>>{
           {TerrainParams{}, WaterParams{}}, {LavaParams{}, TerrainParams{}}, {WaterParams{}, LavaParams{}}}) {
    Preset p = preset_of(layers);
    presets.push_back(p);
    for (size_t hide = 0; hide < layers.size(); ++hide) {
      Preset hidden = p;
      hidden.layers[hide].hidden = true;
      presets.push_back(hidden);
    }
    // Pushed past the 32nd layer.
    Preset late = p;
    // With 31 bands in front, the pair's first layer becomes the 32nd and is kept, while its
    // second falls outside.
    late.layers.insert(late.layers.begin(), 31, new_layer(BandParams{}));
    presets.push_back(late);
  }
  for (const Preset& p : presets) {
    const KindSet kinds = kinds_used(p);
    const Scene s = pack_scene(p);
    const GpuParams params = pack_params(p, pack(p).count);
    if (!(kinds & (1u << 8))) {
      EXPECT_FALSE(s.gen.has_value());
      EXPECT_EQ(params.ground.x, 0.0f);
      // extra.w carries the scene's terrain number, and 0 means there is none.
      EXPECT_EQ(params.extra.w, 0u);
    }
    if (!(kinds & (1u << 10))) {
      // basin.w is 0 for no liquid, 1 for water and 2 for lava. Water may still be drawn here, so
      // the check is "not 2" and not "is 0".
      EXPECT_NE(params.basin.w, 2.0f);
    }
  }
}

TEST(Kinds, TheShaderDrawsEveryKindByDefault) {
  const std::string_view wgsl = shaders::sky_wgsl;
  // The same mask as ALL_KINDS, so a pipeline built without overriding the constant leaves no kind
  // out.
  EXPECT_NE(wgsl.find("override kinds_mask: u32 = 0xfffeu;"), std::string_view::npos);
}

// ---- Scene ----

TEST(Scene, EmptyPresetGivesTheDefaults) {
  const Scene s = pack_scene(preset_of({}));
  // The scene sets w to 1, while direction() itself leaves it 0.
  expect_vec(s.sun_dir, {0.40957603f, 0.57357645f, 0.7094065f, 1});
  expect_vec(direction(30, 35), {0.40957603f, 0.57357645f, 0.7094065f, 0});
  expect_vec(s.sun_light, {1, 1, 1, 0});
  expect_vec(s.ground, {0, 1, 30, 2048});
  expect_vec(s.basin, {1, 0, 0, 0});
  expect_vec(s.lava, {0, 0, 0, 1});
  EXPECT_FALSE(s.gen.has_value());
  EXPECT_EQ(s.terrain, 0u);
}

TEST(Scene, ColoursDropTheirIntensity) {
  SunParams sun;
  sun.color = rgb_color(0xff8000, 5);
  sun.light = 3;
  LavaParams lava;
  lava.color = rgb_color(0xff6a1a, 3);
  lava.glow = {2, 0.5f};
  const Scene s = pack_scene(preset_of({sun, lava}));
  // Linear colour times light, without the intensity of 5: 0x80 is about 0.2159 in linear light,
  // and times 3 that gives 0.6476. The lava colour is scaled by the first glow value, 2, in the
  // same way.
  expect_vec(s.sun_light, {3, 0.6476f, 0, 0}, 1e-4f);
  expect_vec(s.lava, {2, 0.2883f, 0.0207f, 1}, 1e-4f);
  EXPECT_EQ(s.basin.w, 2.0f);
  EXPECT_EQ(s.basin.z, 40.0f);
  // The disc itself keeps its intensity.
  expect_vec(pack(preset_of({sun})).records[0].stops[4], {5, 0.2159f * 5, 0, 0}, 1e-3f);
}

TEST(Scene, HiddenLayersArePassedOver) {
  SunParams hidden_sun;
  hidden_sun.toward = {0, 0};
  SunParams sun;
  sun.toward = {90, 0};
  TerrainParams first;
  first.seed = 3;
  TerrainParams second;
  second.seed = 4;
  second.eye = 12;
  WaterParams water;
  water.level = 7;
  // The first visible layer of each sort wins. Azimuth 90 gives +x, so the hidden sun at azimuth 0
  // would show up at once as +z.
  Preset p = preset_of({hidden_sun, first, sun, second, water, LavaParams{}});
  p.layers[0].hidden = true;
  p.layers[1].hidden = true;
  const Scene s = pack_scene(p);
  expect_vec(s.sun_dir, {1, 0, 0, 1});
  EXPECT_EQ(s.terrain, 4u);
  ASSERT_TRUE(s.gen.has_value());
  EXPECT_EQ(s.gen->info.z, layer_seed(4, 1));
  expect_vec(s.ground, {12000, 450, 12, 2048});
  expect_vec(s.basin, {1, 0, 7, 1});
  expect_vec(s.lava, {0, 0, 0, 1});  // the first liquid is water
  EXPECT_EQ(pack_params(p, 6).extra, (Vec4u{1, 0, 0, 4}));
}

TEST(Scene, TerrainRecipe) {
  struct Case {
    float scale;
    std::array<float, 2> dunes, terrace;
    float dunes_across, steps;
  };
  // Dunes across is the 12000 extent over the dune size, held to 1..256: 100 gives 120, 1 gives
  // 256 and 50000 gives 1; strength 0 turns them off. Terrace steps round to the nearest whole
  // number with halves going up, so 2.5 gives 3.
  const Case cases[] = {
      {1500, {100, 0.5f}, {0, 0.3f}, 120, 0}, {1500, {1, 0.3f}, {3.4f, 0.3f}, 256, 3},
      {1500, {50000, 0.3f}, {3.5f, 0.3f}, 1, 4}, {1500, {100, 0}, {2.5f, 0.3f}, 0, 3},
  };
  for (const Case& c : cases) {
    TerrainParams t;
    t.scale = c.scale;
    t.dunes = c.dunes;
    t.terrace = c.terrace;
    const Scene s = pack_scene(preset_of({t}));
    ASSERT_TRUE(s.gen.has_value());
    EXPECT_EQ(s.ground.x, 12000.0f);
    EXPECT_EQ(s.gen->more.y, c.dunes_across) << c.dunes[0];
    EXPECT_EQ(s.gen->shape.z, c.steps) << c.terrace[0];
  }
  const Scene d = pack_scene(preset_of({TerrainParams{}}, 9));
  EXPECT_EQ(d.gen->shape, (Vec4f{0.5f, 1.6f, 0, 0.3f}));
  EXPECT_EQ(d.gen->more, (Vec4f{0, 0, 0, 0}));
  EXPECT_EQ(d.gen->info, (Vec4u{2048, 7, layer_seed(0, 9), 0}));
}

// ---- Params ----

TEST(Params, TurnAndDefaults) {
  Preset p = preset_of({});
  p.turn = {30, 20, 10};
  const GpuParams g = pack_params(p, 0);
  // The third column is direction(30, 20), so the first two angles aim and the third, 10, rolls
  // about that aim.
  expect_vec(g.turn0, {0.82317f, -0.31880f, 0.46985f, 0}, 1e-4f);
  expect_vec(g.turn1, {0.16318f, 0.92542f, 0.34202f, 0}, 1e-4f);
  expect_vec(g.turn2, {-0.54384f, -0.20487f, 0.81380f, 0}, 1e-4f);
  EXPECT_EQ(g.march, (Vec4f{2, 6000, 384, 0}));
  EXPECT_EQ(g.forward, Vec4f{});
  EXPECT_EQ(g.view, Vec4f{});
  EXPECT_EQ(g.info, (Vec4u{0, 0, 0, 0}));
  EXPECT_EQ(g.crunch, Vec4f{});

  // No turn: the identity.
  const auto rows = turn_rows(0, 0, 0);
  expect_vec(rows[0], {1, 0, 0, 0});
  expect_vec(rows[1], {0, 1, 0, 0});
  expect_vec(rows[2], {0, 0, 1, 0});
}

// ---- Palette ----

TEST(Palette, NoCrunchStillHoldsOneEntry) {
  const PackedPalette none = pack_palette(preset_of({CalibrationParams{}}));
  EXPECT_EQ(none.crunch, Vec4f{});
  // The list is never empty, since WebGPU does not accept a buffer binding of size zero.
  ASSERT_EQ(none.entries.size(), 1u);
  EXPECT_EQ(none.entries[0], Vec4f{});
}

TEST(Palette, CrunchVectorCountsEntriesAndGreyStep) {
  Preset p = preset_of({CalibrationParams{}});
  p.crunch = CrunchSettings{32, 64, 1.5f};
  const PackedPalette packed = pack_palette(p);
  ASSERT_EQ(packed.entries.size(), 32u);
  // The third setting is clamped from 1.5 to 1. The grey step is 1 / (greys - 1), so 1/7 means 8
  // greys among the 32 entries.
  expect_vec(packed.crunch, {32, 64, 1, 1 / 7.0f});
  EXPECT_EQ(pack_params(p, 1).crunch, packed.crunch);

  p.crunch = CrunchSettings{2, 0, 0.5f};  // two greys: the step is 1
  expect_vec(pack_palette(p).crunch, {2, 0, 0.5f, 1});
}

TEST(Palette, GathersVisibleLayersColoursWithoutIntensity) {
  // Colours come out in layer order, gradient, planet and noise, and the hidden calibration layer
  // adds none. Raising a stop's intensity to 7 must leave its bytes as they were.
  PlanetParams planet;  // low, high, atmosphere, ring; not night
  GradientParams g = default_gradient();
  g.stops[1].color.intensity = 7;
  Preset p = preset_of({g, CalibrationParams{}, planet, NoiseParams{}});
  p.layers[1].hidden = true;
  const auto colours = gather_colours(p);
  const std::vector<std::array<uint8_t, 3>> want{{0x1d, 0x20, 0x26}, {0x9f, 0xb4, 0xd0}, {0x4a, 0x5a, 0x7a},
                                                 {0xb8, 0xa8, 0x8a}, {0x6a, 0xa0, 0xff}, {0xc8, 0xb8, 0x98},
                                                 {0, 0, 0},          {0xff, 0xff, 0xff}};
  // Stops the test on a wrong count, since the loop indexes both lists.
  ASSERT_EQ(colours.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ((std::array<uint8_t, 3>{colours[i].r, colours[i].g, colours[i].b}), want[i]) << i;
  }
  // A calibration layer alone gives its three pattern colours.
  EXPECT_EQ(gather_colours(preset_of({CalibrationParams{}})).size(), 3u);
}

}  // namespace
}  // namespace caelumix
